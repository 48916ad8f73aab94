#include "video/make_adapter.h"

#include "video/cga.h"
#include "video/mono_card.h"
#include "video/vga.h"

namespace pc {

namespace {

constexpr uint32_t kChipsetMemoryBytes = 512 * 1024;

VgaModel chipsetModel(SvgaChip chip) {
    return VgaModel{.chip = chip, .memoryBytes = kChipsetMemoryBytes};
}

}  // namespace

std::unique_ptr<DisplayAdapter> makeDisplayAdapter(Machine& machine, AdapterKind kind) {
    switch (kind) {
        case AdapterKind::Vga:
            return std::make_unique<Vga>(machine);
        case AdapterKind::VgaMono:
            return std::make_unique<Vga>(machine, VgaModel{.monoMonitor = true});
        case AdapterKind::Ega:
            return std::make_unique<Vga>(machine, VgaModel{.ega = true});
        case AdapterKind::Paradise:
            return std::make_unique<Vga>(machine, chipsetModel(SvgaChip::Paradise));
        case AdapterKind::Ati:
            return std::make_unique<Vga>(machine, chipsetModel(SvgaChip::Ati));
        case AdapterKind::Trident:
            return std::make_unique<Vga>(machine, chipsetModel(SvgaChip::Trident));
        case AdapterKind::Tseng:
            return std::make_unique<Vga>(machine, chipsetModel(SvgaChip::Tseng));
        case AdapterKind::Cga:
            return std::make_unique<Cga>(machine);
        case AdapterKind::Hercules:
            return std::make_unique<MonoCard>(machine, true);
        case AdapterKind::Mda:
            return std::make_unique<MonoCard>(machine, false);
    }
    return std::make_unique<Vga>(machine);
}

}  // namespace pc
