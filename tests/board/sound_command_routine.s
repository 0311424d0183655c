| Hands four sound commands to the sound side through the shared RAM slot
| (odd bytes of 0x618000-0x61801F), each completed by writing byte 15 last:
| song 2, song 3, master fade out, music fade in. After the first the slot is
| copied to 0xFF0010 (odd bytes only) so the test sees what the sound side
| would take. 0xD0E5 at 0xFF0002 says the routine is done.
        .equ    SLOT, 0x618001

        .text
        .long   0x00FFFF00
        .long   start
        .org    0x100
        .globl  _start
_start:
start:
        lea     SLOT,%a1
        lea     0xFF0000,%a0

        lea     song_two,%a2
        bsr     send_command
        lea     0x10(%a0),%a3
        moveq   #15,%d0
copy_slot:
        move.b  (%a1),(%a3)+
        addq.l  #2,%a1
        dbra    %d0,copy_slot
        lea     SLOT,%a1

        lea     song_three,%a2
        bsr     send_command
        lea     master_fade_out,%a2
        bsr     send_command
        lea     music_fade_in,%a2
        bsr     send_command

        move.w  #0xD0E5,2(%a0)
done:
        bra     done

| Copies the 16 bytes at a2 into the slot, byte 15 last.
send_command:
        moveq   #0,%d0
        moveq   #14,%d1
fill:
        move.b  (%a2)+,(%a1,%d0.w)
        addq.w  #2,%d0
        dbra    %d1,fill
        move.b  (%a2),30(%a1)
        rts

song_two:
        .byte   0x00,0x02,0x11,0x22,0x33,0x44,0x55,0x66,0x77,0x88,0x99,0xAA,0xBB,0xCC,0xDD,0x01
song_three:
        .byte   0x00,0x03,0,0,0,0,0,0,0,0,0,0,0,0,0,0x02
master_fade_out:
        .byte   0xFF,0x0D,0,0,0,0,0,0,0,0,0,0,0,0,0,0x03
music_fade_in:
        .byte   0xFF,0x06,0x80,0x00,0x10,0,0,0,0,0,0,0,0,0,0,0x04
