#pragma once
// The video BIOS of the VGA (interrupt 10h) and its ROM.

namespace pc {

class Machine;
class Vga;

// Installs interrupt 10h and the ROM at C000h, and sets the power-on text mode 03h.
void installVgaBios(Machine& machine, Vga& vga);

}  // namespace pc
