// Callee-saved registers of the x86-64 Windows ABI across a call that
// switches coroutines and back.
        .text
        .globl  qor_test_regs_across
        .def    qor_test_regs_across; .scl 2; .type 32; .endef
// u32 qor_test_regs_across(void (*fn)()): bit n set = register n of rbx, rbp,
// rdi, rsi, r12, r13, r14, r15, then xmm6-xmm15 (bits 8-17, all 128 bits of
// each), came back changed.
qor_test_regs_across:
        pushq   %rbx
        pushq   %rbp
        pushq   %rdi
        pushq   %rsi
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        subq    $200, %rsp
        movups  %xmm6, 32(%rsp)
        movups  %xmm7, 48(%rsp)
        movups  %xmm8, 64(%rsp)
        movups  %xmm9, 80(%rsp)
        movups  %xmm10, 96(%rsp)
        movups  %xmm11, 112(%rsp)
        movups  %xmm12, 128(%rsp)
        movups  %xmm13, 144(%rsp)
        movups  %xmm14, 160(%rsp)
        movups  %xmm15, 176(%rsp)
        movq    %rcx, %rax
        movabs  $0x1111111111111111, %rbx
        movabs  $0x2222222222222222, %rbp
        movabs  $0x3333333333333333, %rdi
        movabs  $0x4444444444444444, %rsi
        movabs  $0x5555555555555555, %r12
        movabs  $0x6666666666666666, %r13
        movabs  $0x7777777777777777, %r14
        movabs  $0x0888888888888888, %r15
        movabs  $0x101010101010100, %r10
        movq    %r10, %xmm6
        movabs  $0x202020202020200, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm6
        movabs  $0x101010101010101, %r10
        movq    %r10, %xmm7
        movabs  $0x202020202020201, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm7
        movabs  $0x101010101010102, %r10
        movq    %r10, %xmm8
        movabs  $0x202020202020202, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm8
        movabs  $0x101010101010103, %r10
        movq    %r10, %xmm9
        movabs  $0x202020202020203, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm9
        movabs  $0x101010101010104, %r10
        movq    %r10, %xmm10
        movabs  $0x202020202020204, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm10
        movabs  $0x101010101010105, %r10
        movq    %r10, %xmm11
        movabs  $0x202020202020205, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm11
        movabs  $0x101010101010106, %r10
        movq    %r10, %xmm12
        movabs  $0x202020202020206, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm12
        movabs  $0x101010101010107, %r10
        movq    %r10, %xmm13
        movabs  $0x202020202020207, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm13
        movabs  $0x101010101010108, %r10
        movq    %r10, %xmm14
        movabs  $0x202020202020208, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm14
        movabs  $0x101010101010109, %r10
        movq    %r10, %xmm15
        movabs  $0x202020202020209, %r10
        movq    %r10, %xmm0
        punpcklqdq %xmm0, %xmm15
        call    *%rax
        xorl    %eax, %eax
        movabs  $0x1111111111111111, %rcx
        cmpq    %rcx, %rbx
        je      1f
        orl     $1, %eax
1:
        movabs  $0x2222222222222222, %rcx
        cmpq    %rcx, %rbp
        je      1f
        orl     $2, %eax
1:
        movabs  $0x3333333333333333, %rcx
        cmpq    %rcx, %rdi
        je      1f
        orl     $4, %eax
1:
        movabs  $0x4444444444444444, %rcx
        cmpq    %rcx, %rsi
        je      1f
        orl     $8, %eax
1:
        movabs  $0x5555555555555555, %rcx
        cmpq    %rcx, %r12
        je      1f
        orl     $16, %eax
1:
        movabs  $0x6666666666666666, %rcx
        cmpq    %rcx, %r13
        je      1f
        orl     $32, %eax
1:
        movabs  $0x7777777777777777, %rcx
        cmpq    %rcx, %r14
        je      1f
        orl     $64, %eax
1:
        movabs  $0x0888888888888888, %rcx
        cmpq    %rcx, %r15
        je      1f
        orl     $128, %eax
1:
        movabs  $0x101010101010100, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020200, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm6, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $256, %eax
1:
        movabs  $0x101010101010101, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020201, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm7, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $512, %eax
1:
        movabs  $0x101010101010102, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020202, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm8, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $1024, %eax
1:
        movabs  $0x101010101010103, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020203, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm9, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $2048, %eax
1:
        movabs  $0x101010101010104, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020204, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm10, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $4096, %eax
1:
        movabs  $0x101010101010105, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020205, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm11, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $8192, %eax
1:
        movabs  $0x101010101010106, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020206, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm12, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $16384, %eax
1:
        movabs  $0x101010101010107, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020207, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm13, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $32768, %eax
1:
        movabs  $0x101010101010108, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020208, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm14, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $65536, %eax
1:
        movabs  $0x101010101010109, %rdx
        movq    %rdx, %xmm0
        movabs  $0x202020202020209, %rdx
        movq    %rdx, %xmm1
        punpcklqdq %xmm1, %xmm0
        pcmpeqb %xmm15, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xFFFF, %ecx
        je      1f
        orl     $131072, %eax
1:
        movups  32(%rsp), %xmm6
        movups  48(%rsp), %xmm7
        movups  64(%rsp), %xmm8
        movups  80(%rsp), %xmm9
        movups  96(%rsp), %xmm10
        movups  112(%rsp), %xmm11
        movups  128(%rsp), %xmm12
        movups  144(%rsp), %xmm13
        movups  160(%rsp), %xmm14
        movups  176(%rsp), %xmm15
        addq    $200, %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rsi
        popq    %rdi
        popq    %rbp
        popq    %rbx
        ret

        .globl  qor_test_clobber_and_call
        .def    qor_test_clobber_and_call; .scl 2; .type 32; .endef
// void qor_test_clobber_and_call(void (*fn)()): calls fn with other values in
// every callee-saved register.
qor_test_clobber_and_call:
        pushq   %rbx
        pushq   %rbp
        pushq   %rdi
        pushq   %rsi
        pushq   %r12
        pushq   %r13
        pushq   %r14
        pushq   %r15
        subq    $200, %rsp
        movups  %xmm6, 32(%rsp)
        movups  %xmm7, 48(%rsp)
        movups  %xmm8, 64(%rsp)
        movups  %xmm9, 80(%rsp)
        movups  %xmm10, 96(%rsp)
        movups  %xmm11, 112(%rsp)
        movups  %xmm12, 128(%rsp)
        movups  %xmm13, 144(%rsp)
        movups  %xmm14, 160(%rsp)
        movups  %xmm15, 176(%rsp)
        movq    %rcx, %rax
        movabs  $0x7A7A7A7A7A7A7A7A, %rbx
        movabs  $0x7B7B7B7B7B7B7B7B, %rbp
        movabs  $0x7C7C7C7C7C7C7C7C, %rdi
        movabs  $0x7D7D7D7D7D7D7D7D, %rsi
        movabs  $0x7E7E7E7E7E7E7E7E, %r12
        movabs  $0x7F7F7F7F7F7F7F7F, %r13
        movabs  $0x1A1A1A1A1A1A1A1A, %r14
        movabs  $0x1B1B1B1B1B1B1B1B, %r15
        movabs  $0x2020202020202000, %r10
        movq    %r10, %xmm6
        movabs  $0x2020202020202001, %r10
        movq    %r10, %xmm7
        movabs  $0x2020202020202002, %r10
        movq    %r10, %xmm8
        movabs  $0x2020202020202003, %r10
        movq    %r10, %xmm9
        movabs  $0x2020202020202004, %r10
        movq    %r10, %xmm10
        movabs  $0x2020202020202005, %r10
        movq    %r10, %xmm11
        movabs  $0x2020202020202006, %r10
        movq    %r10, %xmm12
        movabs  $0x2020202020202007, %r10
        movq    %r10, %xmm13
        movabs  $0x2020202020202008, %r10
        movq    %r10, %xmm14
        movabs  $0x2020202020202009, %r10
        movq    %r10, %xmm15
        call    *%rax
        movups  32(%rsp), %xmm6
        movups  48(%rsp), %xmm7
        movups  64(%rsp), %xmm8
        movups  80(%rsp), %xmm9
        movups  96(%rsp), %xmm10
        movups  112(%rsp), %xmm11
        movups  128(%rsp), %xmm12
        movups  144(%rsp), %xmm13
        movups  160(%rsp), %xmm14
        movups  176(%rsp), %xmm15
        addq    $200, %rsp
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rsi
        popq    %rdi
        popq    %rbp
        popq    %rbx
        ret
