/* The test program's layout: see program.s. */
SECTIONS
{
  .vectors 0x000000 : { KEEP(*(.vectors)) }
  .text    0x000400 : { *(.text) *(.text.*) }
  ASSERT(. <= 0x40000, "test program code must stay below the enciphered range's end")
  .rodata  0x040000 : { *(.rodata) *(.rodata.*) *(.data) *(.data.*) }
  /DISCARD/ : { *(.note*) *(.comment) *(.bss) }
}
