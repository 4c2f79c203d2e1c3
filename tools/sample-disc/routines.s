# The sample boot executable's battle and effect routines; sample.ld places each at its fixed address.
# Every routine is a leaf or calls its neighbours, and ends with "jr $ra" and its delay slot.
        .set    noreorder
        .set    nomacro
        .set    noat
        .set    gp=64

        .section .text.duskvaneSparkOffsetScale, "ax", @progbits
        .globl  duskvaneSparkOffsetScale
        .type   duskvaneSparkOffsetScale, @function
duskvaneSparkOffsetScale:
        lwc1    $f0, 0($a1)
        lwc1    $f1, 4($a1)
        lwc1    $f2, 8($a1)
        mtc1    $a2, $f3
        mul.s   $f0, $f0, $f3
        mul.s   $f1, $f1, $f3
        mul.s   $f2, $f2, $f3
        lwc1    $f4, 0($a0)
        lwc1    $f5, 4($a0)
        lwc1    $f6, 8($a0)
        add.s   $f4, $f4, $f0
        add.s   $f5, $f5, $f1
        add.s   $f6, $f6, $f2
        swc1    $f4, 0($a0)
        swc1    $f5, 4($a0)
        swc1    $f6, 8($a0)
        addiu   $v0, $zero, 1
        jr      $ra
        sw      $v0, 12($a0)
        .size   duskvaneSparkOffsetScale, . - duskvaneSparkOffsetScale

        .section .text.duskvaneTrackColorAcute, "ax", @progbits
        .globl  duskvaneTrackColorAcute
        .type   duskvaneTrackColorAcute, @function
duskvaneTrackColorAcute:
        addiu   $sp, $sp, -48
        sq      $s0, 0($sp)
        sq      $s1, 16($sp)
        sd      $ra, 32($sp)
        or      $s0, $a0, $zero
        or      $s1, $a1, $zero
        lw      $t0, 0($s0)
        lw      $t1, 4($s0)
        slt     $t2, $t0, $t1
        beq     $t2, $zero, 1f
        subu    $t3, $t1, $t0
        subu    $t3, $t0, $t1
1:      sra     $t4, $t3, 2
        andi    $t5, $a2, 0xff
        multu   $t4, $t5
        mflo    $t6
        srl     $t6, $t6, 8
        sltiu   $t7, $t6, 256
        bnel    $t7, $zero, 2f
        sb      $t6, 8($s0)
        addiu   $t6, $zero, 255
        sb      $t6, 8($s0)
2:      lbu     $t0, 9($s0)
        lbu     $t1, 10($s0)
        lbu     $t2, 11($s0)
        sll     $t1, $t1, 8
        sll     $t2, $t2, 16
        or      $t0, $t0, $t1
        or      $t0, $t0, $t2
        lui     $t3, 0x8000
        or      $t0, $t0, $t3
        sw      $t0, 12($s0)
        lq      $t4, 16($s1)
        lq      $t5, 32($s1)
        paddw   $t6, $t4, $t5
        psraw   $t6, $t6, 1
        pand    $t7, $t6, $t4
        por     $t8, $t6, $t5
        pcpyld  $t9, $t8, $t7
        sq      $t9, 16($s0)
        pextlw  $t4, $t5, $t4
        sq      $t4, 32($s0)
        lwc1    $f0, 48($s1)
        lwc1    $f1, 52($s1)
        c.lt.s  $f0, $f1
        bc1f    3f
        nop
        mov.s   $f0, $f1
3:      swc1    $f0, 48($s0)
        cvt.s.w $f2, $f0
        mfc1    $t0, $f2
        slti    $t1, $t0, 0
        movn    $t0, $zero, $t1
        sw      $t0, 52($s0)
        or      $a0, $s0, $zero
        jal     duskvaneBezierTrackReset
        nop
        or      $a0, $s0, $zero
        or      $a1, $s1, $zero
        jal     duskvaneBezierTrackSetVC
        addiu   $a2, $zero, 4
        lw      $t0, 56($s1)
        beq     $t0, $zero, 4f
        nop
        jalr    $t0
        or      $a0, $s0, $zero
4:      lhu     $t1, 60($s1)
        lh      $t2, 62($s1)
        addu    $t3, $t1, $t2
        sh      $t3, 60($s0)
        xori    $t4, $t3, 0x5a5a
        nor     $t5, $t4, $zero
        sh      $t5, 62($s0)
        sd      $t5, 64($s0)
        lw      $v0, 12($s0)
        srl     $v0, $v0, 24
        bgez    $v0, 5f
        nop
        or      $v0, $zero, $zero
5:      ld      $ra, 32($sp)
        lq      $s1, 16($sp)
        lq      $s0, 0($sp)
        jr      $ra
        addiu   $sp, $sp, 48
        .size   duskvaneTrackColorAcute, . - duskvaneTrackColorAcute

        .section .text.duskvaneFieldLightDirection, "ax", @progbits
        .globl  duskvaneFieldLightDirection
        .type   duskvaneFieldLightDirection, @function
duskvaneFieldLightDirection:
        lqc2    $vf1, 0($a1)
        lqc2    $vf2, 16($a1)
        vsub.xyz $vf3, $vf2, $vf1
        vmul.xyz $vf4, $vf3, $vf3
        sqc2    $vf3, 0($a0)
        jr      $ra
        sqc2    $vf4, 16($a0)
        .size   duskvaneFieldLightDirection, . - duskvaneFieldLightDirection

        .section .text.duskvaneFieldLightAxis, "ax", @progbits
        .globl  duskvaneFieldLightAxis
        .type   duskvaneFieldLightAxis, @function
duskvaneFieldLightAxis:
        lw      $t0, 0($a1)
        lw      $t1, 4($a1)
        sw      $t0, 32($a0)
        sw      $t1, 36($a0)
        jr      $ra
        sw      $zero, 40($a0)
        .size   duskvaneFieldLightAxis, . - duskvaneFieldLightAxis

        .section .text.duskvaneFieldLightAnimation, "ax", @progbits
        .globl  duskvaneFieldLightAnimation
        .type   duskvaneFieldLightAnimation, @function
duskvaneFieldLightAnimation:
        lw      $t0, 44($a0)
        addiu   $t0, $t0, 1
        slti    $t1, $t0, 60
        bne     $t1, $zero, 1f
        nop
        or      $t0, $zero, $zero
1:      sw      $t0, 44($a0)
        jr      $ra
        or      $v0, $t0, $zero
        .size   duskvaneFieldLightAnimation, . - duskvaneFieldLightAnimation

        .section .text.duskvaneBezierTrackReset, "ax", @progbits
        .globl  duskvaneBezierTrackReset
        .type   duskvaneBezierTrackReset, @function
duskvaneBezierTrackReset:
        sw      $zero, 0($a0)
        sw      $zero, 4($a0)
        sq      $zero, 16($a0)
        sq      $zero, 32($a0)
        addiu   $t0, $zero, -1
        jr      $ra
        sw      $t0, 12($a0)
        .size   duskvaneBezierTrackReset, . - duskvaneBezierTrackReset

        .section .text.duskvaneBezierTrackSetVC, "ax", @progbits
        .globl  duskvaneBezierTrackSetVC
        .type   duskvaneBezierTrackSetVC, @function
duskvaneBezierTrackSetVC:
        blez    $a2, 2f
        or      $t0, $zero, $zero
        or      $t1, $a1, $zero
        or      $t2, $a0, $zero
1:      lwc1    $f0, 0($t1)
        lwc1    $f1, 4($t1)
        lwc1    $f2, 8($t1)
        lwc1    $f3, 12($t1)
        sub.s   $f4, $f1, $f0
        sub.s   $f5, $f3, $f2
        add.s   $f6, $f4, $f5
        abs.s   $f7, $f6
        max.s   $f9, $f7, $f4
        min.s   $f10, $f9, $f5
        swc1    $f4, 16($t2)
        swc1    $f5, 20($t2)
        swc1    $f10, 24($t2)
        mfc1    $t3, $f6
        sw      $t3, 28($t2)
        addiu   $t0, $t0, 1
        addiu   $t1, $t1, 16
        slt     $t4, $t0, $a2
        bne     $t4, $zero, 1b
        addiu   $t2, $t2, 16
2:      sw      $a2, 0($a0)
        lw      $t5, 4($a0)
        ori     $t5, $t5, 0x0001
        sw      $t5, 4($a0)
        lui     $t6, 0x3f80
        mtc1    $t6, $f11
        swc1    $f11, 8($a0)
        sll     $v0, $a2, 4
        addu    $v0, $v0, $a0
        sltu    $v1, $a0, $v0
        beql    $v1, $zero, 3f
        or      $v0, $zero, $zero
3:      jr      $ra
        nop
        .size   duskvaneBezierTrackSetVC, . - duskvaneBezierTrackSetVC

        .section .text.duskvaneRingRotateMatrix, "ax", @progbits
        .globl  duskvaneRingRotateMatrix
        .type   duskvaneRingRotateMatrix, @function
duskvaneRingRotateMatrix:
        lqc2    $vf1, 0($a1)
        lqc2    $vf2, 16($a1)
        lqc2    $vf3, 32($a1)
        lqc2    $vf4, 48($a1)
        vadd.xyzw $vf5, $vf1, $vf2
        vmul.xyzw $vf6, $vf3, $vf4
        vadd.xyzw $vf7, $vf5, $vf6
        sqc2    $vf5, 0($a0)
        sqc2    $vf6, 16($a0)
        jr      $ra
        sqc2    $vf7, 32($a0)
        .size   duskvaneRingRotateMatrix, . - duskvaneRingRotateMatrix

        .section .text.duskvaneSphereRotateMatrix, "ax", @progbits
        .globl  duskvaneSphereRotateMatrix
        .type   duskvaneSphereRotateMatrix, @function
duskvaneSphereRotateMatrix:
        lqc2    $vf1, 0($a1)
        lqc2    $vf2, 16($a1)
        vmaddx.xyzw $vf3, $vf1, $vf2
        vsub.xyzw $vf4, $vf2, $vf1
        qmfc2   $t0, $vf3
        qmtc2   $t0, $vf5
        sqc2    $vf4, 0($a0)
        sq      $t0, 16($a0)
        jr      $ra
        sqc2    $vf5, 32($a0)
        .size   duskvaneSphereRotateMatrix, . - duskvaneSphereRotateMatrix

        .section .text.duskvaneKrelIceRotateMatrix, "ax", @progbits
        .globl  duskvaneKrelIceRotateMatrix
        .type   duskvaneKrelIceRotateMatrix, @function
duskvaneKrelIceRotateMatrix:
        lqc2    $vf1, 0($a1)
        lqc2    $vf2, 16($a1)
        lqc2    $vf3, 32($a1)
        vmul.xyz $vf4, $vf1, $vf2
        vadd.xyz $vf5, $vf4, $vf3
        vsub.xyzw $vf6, $vf5, $vf1
        cfc2    $t0, $vi1
        sw      $t0, 48($a0)
        sqc2    $vf5, 0($a0)
        jr      $ra
        sqc2    $vf6, 16($a0)
        .size   duskvaneKrelIceRotateMatrix, . - duskvaneKrelIceRotateMatrix

        .section .text.duskvaneKrelLightCreate, "ax", @progbits
        .globl  duskvaneKrelLightCreate
        .type   duskvaneKrelLightCreate, @function
duskvaneKrelLightCreate:
        addiu   $v0, $a0, 64
        sw      $zero, 0($a0)
        jr      $ra
        sw      $v0, 4($a0)
        .size   duskvaneKrelLightCreate, . - duskvaneKrelLightCreate

        .section .text.duskvaneKrelLightCopy, "ax", @progbits
        .globl  duskvaneKrelLightCopy
        .type   duskvaneKrelLightCopy, @function
duskvaneKrelLightCopy:
        lq      $t0, 0($a1)
        sq      $t0, 0($a0)
        jr      $ra
        or      $v0, $a0, $zero
        .size   duskvaneKrelLightCopy, . - duskvaneKrelLightCopy

        .section .text.duskvaneKrelLightDelete, "ax", @progbits
        .globl  duskvaneKrelLightDelete
        .type   duskvaneKrelLightDelete, @function
duskvaneKrelLightDelete:
        jr      $ra
        sw      $zero, 4($a0)
        .size   duskvaneKrelLightDelete, . - duskvaneKrelLightDelete

        .section .text.duskvaneKrelLightDraw, "ax", @progbits
        .globl  duskvaneKrelLightDraw
        .type   duskvaneKrelLightDraw, @function
duskvaneKrelLightDraw:
        lw      $t0, 4($a0)
        beq     $t0, $zero, 1f
        or      $v0, $zero, $zero
        lw      $t1, 0($a0)
        addiu   $t1, $t1, 1
        sw      $t1, 0($a0)
        andi    $t2, $t1, 3
        sll     $t2, $t2, 4
        addu    $t3, $t0, $t2
        lwc1    $f0, 0($t3)
        lwc1    $f1, 4($a1)
        madd.s  $f2, $f0, $f1
        swc1    $f2, 8($t3)
        mult    $v0, $t1, $t2
1:      sw      $v0, 12($a0)
        jr      $ra
        nop
        .size   duskvaneKrelLightDraw, . - duskvaneKrelLightDraw

        .section .text.duskvaneBezierEval, "ax", @progbits
        .globl  duskvaneBezierEval
        .type   duskvaneBezierEval, @function
duskvaneBezierEval:
        addiu   $sp, $sp, -32
        sd      $ra, 0($sp)
        sd      $s0, 8($sp)
        swc1    $f20, 16($sp)
        or      $s0, $a0, $zero
        mtc1    $a2, $f20
        lui     $t0, 0x3f80
        mtc1    $t0, $f1
        sub.s   $f2, $f1, $f20
        mul.s   $f3, $f2, $f2
        mul.s   $f4, $f3, $f2
        mul.s   $f5, $f20, $f20
        mul.s   $f6, $f5, $f20
        lui     $t1, 0x4040
        mtc1    $t1, $f7
        mul.s   $f8, $f3, $f20
        mul.s   $f8, $f8, $f7
        mul.s   $f9, $f5, $f2
        mul.s   $f9, $f9, $f7
        lwc1    $f10, 0($a1)
        lwc1    $f11, 16($a1)
        lwc1    $f12, 32($a1)
        lwc1    $f13, 48($a1)
        mul.s   $f14, $f10, $f4
        mul.s   $f15, $f11, $f8
        add.s   $f14, $f14, $f15
        mul.s   $f15, $f12, $f9
        add.s   $f14, $f14, $f15
        mul.s   $f15, $f13, $f6
        add.s   $f14, $f14, $f15
        swc1    $f14, 0($s0)
        lwc1    $f10, 4($a1)
        lwc1    $f11, 20($a1)
        lwc1    $f12, 36($a1)
        lwc1    $f13, 52($a1)
        mul.s   $f14, $f10, $f4
        mul.s   $f15, $f11, $f8
        add.s   $f14, $f14, $f15
        mul.s   $f15, $f12, $f9
        add.s   $f14, $f14, $f15
        mul.s   $f15, $f13, $f6
        add.s   $f14, $f14, $f15
        swc1    $f14, 4($s0)
        lwc1    $f10, 8($a1)
        lwc1    $f11, 24($a1)
        lwc1    $f12, 40($a1)
        lwc1    $f13, 56($a1)
        mul.s   $f14, $f10, $f4
        mul.s   $f15, $f11, $f8
        add.s   $f14, $f14, $f15
        mul.s   $f15, $f12, $f9
        add.s   $f14, $f14, $f15
        mul.s   $f15, $f13, $f6
        add.s   $f14, $f14, $f15
        swc1    $f14, 8($s0)
        c.le.s  $f20, $f1
        bc1t    1f
        nop
        or      $a0, $s0, $zero
        jal     duskvaneBezierTrackReset
        nop
1:      mfc1    $t2, $f20
        sw      $t2, 12($s0)
        lw      $t3, 64($a1)
        beq     $t3, $zero, 2f
        nop
        or      $a0, $s0, $zero
        jal     duskvaneTrackColorAcute
        or      $a1, $t3, $zero
2:      div.s   $f16, $f14, $f1
        sqrt.s  $f17, $f16
        swc1    $f17, 16($s0)
        lwc1    $f20, 16($sp)
        ld      $s0, 8($sp)
        ld      $ra, 0($sp)
        or      $v0, $zero, $zero
        addiu   $v0, $v0, 1
        jr      $ra
        addiu   $sp, $sp, 32
        .size   duskvaneBezierEval, . - duskvaneBezierEval

        .section .text.duskvaneAiPowerMask, "ax", @progbits
        .globl  duskvaneAiPowerMask
        .type   duskvaneAiPowerMask, @function
duskvaneAiPowerMask:
        or      $v0, $zero, $zero
        lw      $t0, 0($a0)
        lw      $t1, 4($a0)
        blez    $t1, 3f
        or      $t2, $zero, $zero
1:      sll     $t3, $t2, 2
        addu    $t3, $t3, $t0
        lw      $t4, 0($t3)
        srav    $t5, $t4, $a1
        andi    $t5, $t5, 1
        beq     $t5, $zero, 2f
        addiu   $t6, $zero, 1
        sllv    $t6, $t6, $t2
        or      $v0, $v0, $t6
2:      addiu   $t2, $t2, 1
        slt     $t7, $t2, $t1
        bnez    $t7, 1b
        nop
3:      pcpyud  $t8, $a2, $zero
        and     $v0, $v0, $a2
        xor     $v1, $v0, $a3
        dsrl    $t9, $a3, 4
        andi    $t9, $t9, 0xf
        bltz    $t9, 4f
        nop
        srlv    $v1, $v1, $t9
4:      sltu    $at, $v1, $v0
        movz    $v0, $v1, $at
        mfhi    $t0
        mthi    $v0
        mtlo    $v1
        sw      $v0, 8($a0)
        jr      $ra
        sw      $v1, 12($a0)
        .size   duskvaneAiPowerMask, . - duskvaneAiPowerMask
