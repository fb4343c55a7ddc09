// SPDX-License-Identifier: GPL-3.0-or-later
// advapi32's three registry calls over plain integers and bytes, with no Qt type, so that the calls
// the About box makes on Windows can be built and run with a Windows compiler alone, under Wine.
#pragma once

#include <cstdint>

namespace WindowsRegistry {

// HKEY_LOCAL_MACHINE, sign-extended as Windows defines it.
inline constexpr std::uintptr_t LocalMachine = std::uintptr_t(std::intptr_t(-2147483646));

// RegOpenKeyExA: on success key receives the opened key, otherwise 0.
long openKey(std::uintptr_t root, const char *keyName, std::uint32_t access, std::uintptr_t &key);
// RegQueryValueExA: size holds the bytes that data has room for on entry and the bytes stored (or,
// with ERROR_MORE_DATA, needed) on return.
long queryValue(std::uintptr_t key, const char *valueName, std::uint32_t &type, unsigned char *data,
                std::uint32_t &size);
// RegCloseKey; no key at all gives ERROR_INVALID_HANDLE.
long closeKey(std::uintptr_t key);

} // namespace WindowsRegistry
