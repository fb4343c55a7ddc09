// SPDX-License-Identifier: GPL-3.0-or-later
// Reads registry values below HKEY_LOCAL_MACHINE through the game's own advapi32 calls, as the About
// box reads them, and prints what each call reported, one line a value:
//   read_registry.exe KEY VALUE [KEY VALUE...]
//   open=0 query=0 type=1 size=4 data=61626300 guard=intact close=0
// Built for Windows and run under Wine by registry_under_wine.py, which judges the lines.

#include "WindowsRegistry.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// GetKeyValue's buffer size.
constexpr std::uint32_t Capacity = 1024;
constexpr unsigned char Untouched = 0xA5;

void read(const char *keyName, const char *valueName)
{
    std::uintptr_t key = 0;
    // Only the right to read, as the About box asks.
    const long opened = WindowsRegistry::openKey(WindowsRegistry::LocalMachine, keyName, KEY_QUERY_VALUE, key);
    std::printf("open=%ld", opened);
    if (opened == ERROR_SUCCESS) {
        // Room for more than the call is told of: what lies past the capacity must stay as it was.
        std::array<unsigned char, Capacity + 64> buffer;
        buffer.fill(Untouched);
        std::uint32_t type = 0;
        std::uint32_t size = Capacity;
        const long queried = WindowsRegistry::queryValue(key, valueName, type, buffer.data(), size);
        std::printf(" query=%ld type=%u size=%u data=", queried, type, size);
        if (queried == ERROR_SUCCESS) {
            for (std::uint32_t i = 0; i < size && i < Capacity; ++i)
                std::printf("%02x", buffer[i]);
        }
        bool intact = true;
        for (std::size_t i = Capacity; i < buffer.size(); ++i)
            intact = intact && buffer[i] == Untouched;
        std::printf(" guard=%s", intact ? "intact" : "overwritten");
    }
    // A key that never opened is 0: closing it must be refused, harmlessly.
    std::printf(" close=%ld\n", WindowsRegistry::closeKey(key));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: read_registry.exe KEY VALUE [KEY VALUE...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2)
        read(argv[i], argv[i + 1]);
    return 0;
}
