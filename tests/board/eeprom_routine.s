| Talks to the serial EEPROM the way the game does, through the I/O bits:
| write enable, write word 5, read it back. The word read lands at 0xFF0000,
| 0xD0E5 at 0xFF0002 says the routine is done.
        .equ    EEPROM_LINES, 0x804040   | high byte: bit 6 CS, bit 5 CLK, bit 4 DI
        .equ    EEPROM_OUT, 0x804021     | bit 0: data out
        .equ    CS, 0x40
        .equ    CLK, 0x20
        .equ    DI, 0x10

        .text
        .long   0x00FFFF00               | supervisor stack
        .long   start
        .org    0x100
        .globl  _start
_start:
start:
        lea     0xFF0000,%a0
        move.b  #0,EEPROM_LINES

        | EWEN: start bit, opcode 00, address 11xxxx
        move.b  #CS,EEPROM_LINES
        move.l  #0x130,%d1
        moveq   #9,%d2
        bsr     send_bits
        move.b  #0,EEPROM_LINES

        | WRITE word 5 = 0x1234
        move.b  #CS,EEPROM_LINES
        move.l  #0x145,%d1
        moveq   #9,%d2
        bsr     send_bits
        move.l  #0x1234,%d1
        moveq   #16,%d2
        bsr     send_bits
        move.b  #0,EEPROM_LINES

        | READ word 5: the dummy zero is out after the address, then 16 bits
        move.b  #CS,EEPROM_LINES
        move.l  #0x185,%d1
        moveq   #9,%d2
        bsr     send_bits
        moveq   #0,%d3
        moveq   #15,%d2
read_bit:
        move.b  #CS,EEPROM_LINES
        move.b  #CS+CLK,EEPROM_LINES
        move.b  EEPROM_OUT,%d0
        andi.w  #1,%d0
        add.w   %d3,%d3
        or.w    %d0,%d3
        dbra    %d2,read_bit
        move.b  #0,EEPROM_LINES

        move.w  %d3,(%a0)
        move.w  #0xD0E5,2(%a0)
done:
        bra     done

| Sends the low d2 bits of d1, most significant first, one clock each.
send_bits:
        subq.w  #1,%d2
next_bit:
        btst    %d2,%d1
        beq     zero_bit
        move.b  #CS+DI,EEPROM_LINES
        move.b  #CS+CLK+DI,EEPROM_LINES
        bra     sent
zero_bit:
        move.b  #CS,EEPROM_LINES
        move.b  #CS+CLK,EEPROM_LINES
sent:
        dbra    %d2,next_bit
        rts
