#pragma once
// The display adapters the virtual PC can be built with, and what each one has.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {

enum class AdapterKind { Vga, VgaMono, Ega, Cga, Hercules, Mda, Paradise, Ati, Trident, Tseng };

struct AdapterTraits {
    AdapterKind kind;
    std::string_view name;   // as the host command line spells it
    bool hasDac;             // a 256-entry colour table (VGA and its descendants)
    bool hasPlanes;          // four 64 KiB planes (EGA and VGA)
    bool mono;               // monochrome monitor, text memory at B000h
    uint32_t vramDumpBytes;  // what a "vram" dump holds
};

// In the order `--help` lists them.
inline constexpr AdapterTraits kAdapterTraits[] = {
    {AdapterKind::Vga, "vga", true, true, false, 64 * 1024},
    {AdapterKind::Ega, "ega", false, true, false, 256 * 1024},
    {AdapterKind::Cga, "cga", false, false, false, 16 * 1024},
    {AdapterKind::Hercules, "hercules", false, false, true, 64 * 1024},
    {AdapterKind::Mda, "mda", false, false, true, 4 * 1024},
    {AdapterKind::VgaMono, "vga-mono", true, true, true, 64 * 1024},
    {AdapterKind::Paradise, "paradise", true, true, false, 512 * 1024},
    {AdapterKind::Ati, "ati", true, true, false, 512 * 1024},
    {AdapterKind::Trident, "trident", true, true, false, 512 * 1024},
    {AdapterKind::Tseng, "tseng", true, true, false, 512 * 1024},
};

constexpr const AdapterTraits& adapterTraits(AdapterKind kind) {
    for (const AdapterTraits& t : kAdapterTraits) {
        if (t.kind == kind) return t;
    }
    return kAdapterTraits[0];
}

inline std::optional<AdapterKind> adapterKindNamed(std::string_view name) {
    for (const AdapterTraits& t : kAdapterTraits) {
        if (t.name == name) return t.kind;
    }
    return std::nullopt;
}

// "vga, ega, cga, ..." for messages and help.
inline std::string adapterKindList() {
    std::string list;
    for (const AdapterTraits& t : kAdapterTraits) {
        if (!list.empty()) list += ", ";
        list += t.name;
    }
    return list;
}

}  // namespace pc
