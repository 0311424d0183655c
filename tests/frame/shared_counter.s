| Counts in the first byte of the RAM shared with the sound side, as fast as
| it can, so the byte moves on every line (interrupts stay masked).
        .text
        .globl  _start
_start:
        .long   0x00FF8000
        .long   start

        .org    0x400
start:  lea     0x618001,%a0            | the Z80 sees it at 0xC000
count:  addq.b  #1,(%a0)
        bra.s   count
