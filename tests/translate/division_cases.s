| Small programs for the division into routines and blocks, one per rule.
| The test names the entries (the labels ending in _entry and a few more) and
| checks every block start and its owner.
        .text
        .long   0xFFFF00
        .long   o_reset
        .fill   0x100 - 8, 1, 0

| A: a translated instruction, a Bcc and an Scc go on in the block; the Bcc's
| target starts one.
a_entry:
        moveq   #1,%d0
        tst.w   %d0
        beq.s   a_target
        seq     %d1
        nop
a_target:
        rts

| B: a call's target is an entry of its own; every return point starts a
| block, a computed call's too.
b_entry:
        bsr.w   b_sub
b_ret:  jsr     (%a0)
b_ret2: rts
b_sub:  rts

| C: a block below the entry, reached by a jump.
c_below:
        nop
        rts
c_entry:
        bra.w   c_below

| D: a DBcc's target starts a block; the block before it runs into it.
d_entry:
        nop
d_loop: dbf     %d0,d_loop
        rts

| E: a computed jump is not followed.
e_entry:
        jmp     (%a0)
e_after:
        nop
        rts

| F: a jump through a table of offsets; the table belongs to no block.
f_entry:
        move.w  f_table(%pc,%d0.w),%d0
        jmp     f_table(%pc,%d0.w)
f_table:
        .word   0, 2

| G: the address after a TRAP and after a write of SR starts a block.
g_entry:
        trap    #1
g_afterTrap:
        move.w  #0x2000,%sr
g_afterSr:
        rts

| H: code two routines reach belongs to the lower entry.
h_low:  bra.s   h_shared
h_high: bra.w   h_shared
h_shared:
        rts

| I: a routine that runs into another's entry stops there.
i_first:
        nop
i_second:
        rts

| J: an entry inside another routine's instruction makes a routine of its
| own; the other routine's block is not split.
j_entry:
        .word   0x203C                      | move.l #0x4E714E75,%d0
j_mid:  .word   0x4E71, 0x4E75              | as instructions: nop; rts
        rts

| K: an instruction left to the interpreter ends its block; what follows it
| belongs to no block.
k_entry:
        nop
        reset
k_after:
        nop
        rts

| L: a block start that a lower routine reaches on its path splits that
| routine's block there; the higher routine leaves to it.
l_low:  nop
l_mid:  nop
        rts
l_high: bra.s   l_mid

| M: a call to an address past the program makes no entry.
m_entry:
        jsr     0x7FFFF0
m_ret:  rts

| N: a jump to a constant address of the routine stays in it.
n_entry:
        jmp     n_target
n_gap:  nop
n_target:
        rts

| O: the reset vector's address is an entry.
o_reset:
        bra.s   o_reset
