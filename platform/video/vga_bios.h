#pragma once
// The video BIOS of the VGA family (interrupt 10h) and its ROM at C000h: the VGA's own, the
// EGA's (no DAC functions, no state information), and the super VGA chipsets' (the VGA's
// plus the chipset's 640x480 256-colour mode).

#include <memory>

namespace pc {

class Machine;
class Vga;
class VideoBios;

// Installs interrupt 10h and the ROM at C000h, and sets the power-on text mode (03h, or 07h
// for a monochrome monitor). The card keeps the returned BIOS.
std::unique_ptr<VideoBios> installVgaBios(Machine& machine, Vga& vga);

}  // namespace pc
