// Context switch for the System V x86-64 ABI: rbx, rbp, r12-r15, MXCSR and the
// x87 control word are the state a callee must keep.
        .text
        .globl  pc_win_coro_switch
        .type   pc_win_coro_switch, @function
// rdi = where to store this stack's pointer, rsi = the stack pointer to resume.
pc_win_coro_switch:
        .cfi_startproc
        pushq   %rbp
        pushq   %rbx
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        subq    $8, %rsp
        stmxcsr (%rsp)
        fnstcw  4(%rsp)
        movq    %rsp, (%rdi)
        movq    %rsi, %rsp
        ldmxcsr (%rsp)
        fldcw   4(%rsp)
        addq    $8, %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rbx
        popq    %rbp
        ret
        .cfi_endproc
        .size   pc_win_coro_switch, .-pc_win_coro_switch

        .globl  pc_be_trampoline
        .type   pc_be_trampoline, @function
// Entered by the first switch's ret with rsp 16-byte aligned; the call makes
// the usual entry alignment for pc_win_start.
pc_be_trampoline:
        .cfi_startproc
        .cfi_undefined rip
        xorl    %ebp, %ebp
        call    pc_win_start
        ud2
        .cfi_endproc
        .size   pc_be_trampoline, .-pc_be_trampoline

        .section .note.GNU-stack,"",@progbits
