// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsRegistry.h"

#include <windows.h>

namespace {

HKEY handle(std::uintptr_t key)
{
    // The predefined root is spelt by Windows' own constant rather than trusted to a cast.
    return key == WindowsRegistry::LocalMachine ? HKEY_LOCAL_MACHINE : reinterpret_cast<HKEY>(key);
}

} // namespace

namespace WindowsRegistry {

long openKey(std::uintptr_t root, const char *keyName, std::uint32_t access, std::uintptr_t &key)
{
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExA(handle(root), keyName, 0, REGSAM(access), &opened);
    // A failed open leaves key at 0 rather than whatever RegOpenKeyExA left behind, so a caller
    // never holds a stale handle, and closeKey turns that 0 away.
    key = result == ERROR_SUCCESS ? reinterpret_cast<std::uintptr_t>(opened) : 0;
    return result;
}

long queryValue(std::uintptr_t key, const char *valueName, std::uint32_t &type, unsigned char *data,
                std::uint32_t &size)
{
    DWORD valueType = 0;
    // The caller's size travels in as the buffer's room and comes back as the bytes stored, or the
    // bytes needed when the value is larger.
    DWORD bytes = size;
    const LONG result = RegQueryValueExA(reinterpret_cast<HKEY>(key), valueName, nullptr, &valueType, data, &bytes);
    type = valueType;
    size = bytes;
    return result;
}

long closeKey(std::uintptr_t key)
{
    // A 0 key never reaches RegCloseKey; it is answered here with ERROR_INVALID_HANDLE.
    return key ? RegCloseKey(reinterpret_cast<HKEY>(key)) : long(ERROR_INVALID_HANDLE);
}

} // namespace WindowsRegistry
