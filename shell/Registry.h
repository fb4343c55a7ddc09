// SPDX-License-Identifier: GPL-3.0-or-later
// Read access to the system registry, in the shape of the three advapi32 calls the About box needs,
// so the same lookup runs against the real registry on Windows and an in-memory one elsewhere.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

// A key handle; 0 is no key.
using RegistryKey = quintptr;

namespace RegistryRoot {
// HKEY_LOCAL_MACHINE, sign-extended as Windows defines it.
inline constexpr RegistryKey LocalMachine = RegistryKey(qintptr(-2147483646));
} // namespace RegistryRoot

namespace RegistryType {
inline constexpr quint32 Text = 1; // REG_SZ
inline constexpr quint32 ExpandText = 2; // REG_EXPAND_SZ
inline constexpr quint32 Binary = 3; // REG_BINARY
inline constexpr quint32 DoubleWord = 4; // REG_DWORD
} // namespace RegistryType

namespace RegistryAccess {
inline constexpr quint32 QueryValue = 0x0001; // KEY_QUERY_VALUE
inline constexpr quint32 SetValue = 0x0002; // KEY_SET_VALUE
inline constexpr quint32 CreateSubKey = 0x0004; // KEY_CREATE_SUB_KEY
inline constexpr quint32 CreateLink = 0x0020; // KEY_CREATE_LINK
inline constexpr quint32 Delete = 0x10000; // DELETE
inline constexpr quint32 WriteDac = 0x40000; // WRITE_DAC
inline constexpr quint32 WriteOwner = 0x80000; // WRITE_OWNER
inline constexpr quint32 AnyWrite = SetValue | CreateSubKey | CreateLink | Delete | WriteDac | WriteOwner;
} // namespace RegistryAccess

namespace RegistryResult {
inline constexpr long Success = 0; // ERROR_SUCCESS
inline constexpr long NotFound = 2; // ERROR_FILE_NOT_FOUND
inline constexpr long AccessDenied = 5; // ERROR_ACCESS_DENIED
inline constexpr long InvalidHandle = 6; // ERROR_INVALID_HANDLE
inline constexpr long MoreData = 234; // ERROR_MORE_DATA
} // namespace RegistryResult

class Registry
{
public:
    virtual ~Registry() = default;

    // RegOpenKeyExA: on success key receives the opened key.
    virtual long openKey(RegistryKey root, const QString &keyName, quint32 access, RegistryKey &key) = 0;
    // RegQueryValueExA: size holds the buffer's size on entry and the bytes stored on return; a
    // value larger than the buffer gives MoreData.
    virtual long queryValue(RegistryKey key, const QString &valueName, quint32 &type, QByteArray &buffer,
                            quint32 &size) = 0;
    // RegCloseKey.
    virtual long closeKey(RegistryKey key) = 0;
};

// A registry held in memory: empty where the system has none, filled by tests. Like a machine-wide
// key seen by a user without administrator rights, it refuses to open a key for writing.
class InMemoryRegistry : public Registry
{
public:
    void setValue(RegistryKey root, const QString &keyName, const QString &valueName, quint32 type,
                  const QByteArray &data);
    // A text value in the local 8-bit code page, stored with its terminating NUL unless told otherwise.
    void setText(RegistryKey root, const QString &keyName, const QString &valueName, const QString &text,
                 bool withNul = true);
    void setDoubleWord(RegistryKey root, const QString &keyName, const QString &valueName, quint32 value);

    long openKey(RegistryKey root, const QString &keyName, quint32 access, RegistryKey &key) override;
    long queryValue(RegistryKey key, const QString &valueName, quint32 &type, QByteArray &buffer,
                    quint32 &size) override;
    long closeKey(RegistryKey key) override;

    // Keys opened and not yet closed.
    int openKeyCount() const { return int(m_open.size()); }
    // The access mask of every open request, in order.
    QList<quint32> accessRequested;
    bool administrator = false;

private:
    struct Value
    {
        quint32 type = 0;
        QByteArray data;
    };
    using Key = QHash<QString, Value>;

    static QString keyPath(RegistryKey root, const QString &keyName);

    QHash<QString, Key> m_keys;
    QHash<RegistryKey, QString> m_open;
    RegistryKey m_nextHandle = 1;
};

// The registry of the machine the program runs on: the real one on Windows, an empty one elsewhere.
Registry &platformRegistry();

// Reads one value as text into KeyVal. True when it was read; false, with KeyVal emptied, when the
// key or the value cannot be read. A text keeps everything but its terminating NUL, a double word
// becomes its decimal digits, and any other type leaves KeyVal as it was. A value of no bytes at all
// raises a Failure. The key is always closed again.
bool GetKeyValue(Registry &registry, RegistryKey KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal);
