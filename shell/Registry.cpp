// SPDX-License-Identifier: GPL-3.0-or-later
#include "Registry.h"

#include "Failure.h"

#ifdef Q_OS_WIN
#include "WindowsRegistry.h"

#include <qt_windows.h>
#endif

void InMemoryRegistry::setValue(RegistryKey root, const QString &keyName, const QString &valueName, quint32 type,
                                const QByteArray &data)
{
    // Names are lowercased, so two that differ only in case replace each other; writing to an
    // unknown key creates it.
    m_keys[keyPath(root, keyName)].insert(valueName.toLower(), Value{type, data});
}

void InMemoryRegistry::setText(RegistryKey root, const QString &keyName, const QString &valueName, const QString &text,
                               bool withNul)
{
    QByteArray data = text.toLocal8Bit();
    // The terminator is stored only when asked, so reads of texts with and without it can both be
    // tried.
    if (withNul)
        data.append('\0');
    setValue(root, keyName, valueName, RegistryType::Text, data);
}

void InMemoryRegistry::setDoubleWord(RegistryKey root, const QString &keyName, const QString &valueName, quint32 value)
{
    QByteArray data;
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        data.append(char((value >> (8 * i)) & 0xFF));
    setValue(root, keyName, valueName, RegistryType::DoubleWord, data);
}

// For example root 0x1F and "Soft\\Game" give "1f\\soft\\game".
QString InMemoryRegistry::keyPath(RegistryKey root, const QString &keyName)
{
    // Registry names ignore letter case.
    return QString::number(root, 16) + QLatin1Char('\\') + keyName.toLower();
}

long InMemoryRegistry::openKey(RegistryKey root, const QString &keyName, quint32 access, RegistryKey &key)
{
    // Each request is recorded, failed ones too, so the rights asked for can be checked
    // afterwards.
    accessRequested.append(access);
    key = 0;
    const QString path = keyPath(root, keyName);
    // A missing key is reported before any lack of rights.
    if (!m_keys.contains(path))
        return RegistryResult::NotFound;
    if (!administrator && (access & RegistryAccess::AnyWrite))
        return RegistryResult::AccessDenied;
    // The handle maps to the key's path until closeKey drops it.
    key = m_nextHandle++;
    m_open.insert(key, path);
    return RegistryResult::Success;
}

long InMemoryRegistry::queryValue(RegistryKey key, const QString &valueName, quint32 &type, QByteArray &buffer,
                                  quint32 &size)
{
    if (!m_open.contains(key))
        return RegistryResult::InvalidHandle;
    const Key &values = m_keys[m_open.value(key)];
    const auto found = values.constFind(valueName.toLower());
    if (found == values.constEnd())
        return RegistryResult::NotFound;
    const QByteArray &data = found->data;
    type = found->type;
    const quint32 capacity = qMin(size, quint32(buffer.size()));
    // The value's real length is returned even when it does not fit: a 10-byte value with size 8
    // gives size 10, MoreData and nothing copied.
    size = quint32(data.size());
    if (size > capacity)
        return RegistryResult::MoreData;
    std::copy(data.cbegin(), data.cend(), buffer.begin());
    return RegistryResult::Success;
}

long InMemoryRegistry::closeKey(RegistryKey key)
{
    // Closing the same handle a second time gives InvalidHandle.
    return m_open.remove(key) ? RegistryResult::Success : RegistryResult::InvalidHandle;
}

#ifdef Q_OS_WIN
// The portable names stand for Windows' own values, which are handed through unchanged.
static_assert(RegistryRoot::LocalMachine == WindowsRegistry::LocalMachine);
static_assert(RegistryType::Text == REG_SZ && RegistryType::ExpandText == REG_EXPAND_SZ
              && RegistryType::Binary == REG_BINARY && RegistryType::DoubleWord == REG_DWORD);
// The access bits are checked as well, since they pass straight to the system.
static_assert(RegistryAccess::QueryValue == KEY_QUERY_VALUE && RegistryAccess::SetValue == KEY_SET_VALUE
              && RegistryAccess::CreateSubKey == KEY_CREATE_SUB_KEY && RegistryAccess::CreateLink == KEY_CREATE_LINK
              && RegistryAccess::Delete == DELETE && RegistryAccess::WriteDac == WRITE_DAC
              && RegistryAccess::WriteOwner == WRITE_OWNER);
static_assert(RegistryResult::Success == ERROR_SUCCESS && RegistryResult::NotFound == ERROR_FILE_NOT_FOUND
              && RegistryResult::AccessDenied == ERROR_ACCESS_DENIED
              && RegistryResult::InvalidHandle == ERROR_INVALID_HANDLE && RegistryResult::MoreData == ERROR_MORE_DATA);

namespace {

// The real registry through advapi32's ANSI calls; names and texts are in the system's code page.
class SystemRegistry : public Registry
{
public:
    long openKey(RegistryKey root, const QString &keyName, quint32 access, RegistryKey &key) override
    {
        std::uintptr_t opened = 0;
        const long result = WindowsRegistry::openKey(root, keyName.toLocal8Bit().constData(), access, opened);
        key = opened;
        return result;
    }

    long queryValue(RegistryKey key, const QString &valueName, quint32 &type, QByteArray &buffer,
                    quint32 &size) override
    {
        // Never let the call write past the buffer, whatever size the caller claims.
        size = qMin(size, quint32(buffer.size()));
        // The capped size is passed by reference and comes back set by the system call.
        return WindowsRegistry::queryValue(key, valueName.toLocal8Bit().constData(), type,
                                           reinterpret_cast<unsigned char *>(buffer.data()), size);
    }

    long closeKey(RegistryKey key) override { return WindowsRegistry::closeKey(key); }
};

} // namespace
#endif

// One instance per process, made on first call; only Windows reaches a real registry.
Registry &platformRegistry()
{
#ifdef Q_OS_WIN
    static SystemRegistry registry;
#else
    static InMemoryRegistry registry;
#endif
    return registry;
}

bool GetKeyValue(Registry &registry, RegistryKey KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal)
{
    constexpr int BufferSize = 1024;

    RegistryKey key = 0;
    // Whichever way this ends, a key that was opened is closed again.
    struct Closer
    {
        Registry &registry;
        // Held by reference, so zeroing key below stops the close.
        RegistryKey &key;
        ~Closer()
        {
            if (key)
                registry.closeKey(key);
        }
    } closer{registry, key};

    const auto failureExit = [&] {
        KeyVal.clear();
        return false;
    };

    // Only the right to read: asking for more on a machine-wide key fails for everyone but
    // administrators.
    if (registry.openKey(KeyRoot, KeyName, RegistryAccess::QueryValue, key) != RegistryResult::Success) {
        // A failed open may still have set key; zeroing it keeps the closer from closing a handle
        // that was never opened.
        key = 0;
        return failureExit();
    }

    QByteArray buffer(BufferSize, '\0');
    quint32 size = BufferSize;
    quint32 type = 0;
    // Any failure here, MoreData for a value over 1024 bytes included, clears KeyVal and returns
    // false.
    if (registry.queryValue(key, SubKeyRef, type, buffer, size) != RegistryResult::Success)
        return failureExit();

    if (size == 0)
        throw Failure(QStringLiteral("Invalid procedure call or argument"));
    const int stored = int(qMin(size, quint32(BufferSize)));
    // A text stored with its terminating NUL comes back without it.
    const int kept = buffer.at(stored - 1) == '\0' ? stored - 1 : stored;

    switch (type) {
    case RegistryType::Text:
        KeyVal = QString::fromLocal8Bit(buffer.constData(), kept);
        break;
    case RegistryType::DoubleWord: {
        // The bytes are little-endian; a zero top byte dropped as if it were a NUL changes nothing.
        quint64 value = 0;
        // Bytes 04 03 02 01 with kept 4 are read from the top down to 0x01020304, 16909060; bytes
        // 05 00 00 00 lose the last to kept 3 and still give 5.
        for (int i = qMin(kept, 8) - 1; i >= 0; --i)
            value = (value << 8) | quint8(buffer.at(i));
        KeyVal = QString::number(value);
        break;
    }
    // Other types leave KeyVal as it was, yet the call still returns true.
    default:
        break;
    }
    return true;
}
