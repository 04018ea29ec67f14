// Context switch for the x86-64 Windows ABI: rbp, rbx, rdi, rsi, r12-r15,
// xmm6-xmm15, MXCSR and the x87 control word are the state a callee must keep.
// Saved block, from the stack pointer up: MXCSR, x87 control word, xmm6-xmm15,
// r15, r14, r13, r12, rsi, rdi, rbx, rbp, return slot.
        .text
        .globl  pc_win_coro_switch
        .def    pc_win_coro_switch; .scl 2; .type 32; .endef
// rcx = where to store this stack's pointer, rdx = the stack pointer to resume.
pc_win_coro_switch:
        pushq   %rbp
        pushq   %rbx
        pushq   %rdi
        pushq   %rsi
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        subq    $168, %rsp
        stmxcsr (%rsp)
        fnstcw  4(%rsp)
        movups  %xmm6, 8(%rsp)
        movups  %xmm7, 24(%rsp)
        movups  %xmm8, 40(%rsp)
        movups  %xmm9, 56(%rsp)
        movups  %xmm10, 72(%rsp)
        movups  %xmm11, 88(%rsp)
        movups  %xmm12, 104(%rsp)
        movups  %xmm13, 120(%rsp)
        movups  %xmm14, 136(%rsp)
        movups  %xmm15, 152(%rsp)
        movq    %rsp, (%rcx)
        movq    %rdx, %rsp
        ldmxcsr (%rsp)
        fldcw   4(%rsp)
        movups  8(%rsp), %xmm6
        movups  24(%rsp), %xmm7
        movups  40(%rsp), %xmm8
        movups  56(%rsp), %xmm9
        movups  72(%rsp), %xmm10
        movups  88(%rsp), %xmm11
        movups  104(%rsp), %xmm12
        movups  120(%rsp), %xmm13
        movups  136(%rsp), %xmm14
        movups  152(%rsp), %xmm15
        addq    $168, %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rsi
        popq    %rdi
        popq    %rbx
        popq    %rbp
        ret

        .globl  pc_be_trampoline
        .def    pc_be_trampoline; .scl 2; .type 32; .endef
// Entered by the first switch's ret with rsp 16-byte aligned; the 32 bytes of
// home space and the call make the usual entry state for pc_win_start.
pc_be_trampoline:
        xorl    %ebp, %ebp
        subq    $32, %rsp
        call    pc_win_start
        ud2
