/* The compiled resource file, linked in as read-only bytes. Aligned so that
   each entry's data, which the file keeps on 4-byte boundaries, can be read
   as the structures it holds. The assembler finds the file on its -I path. */
    .section .rodata.sorvane_resources, "a"
    .balign 16
    .globl sorvane_resource_data
    .type sorvane_resource_data, %object
sorvane_resource_data:
    .incbin "sorvane.res"
sorvane_resource_data_end:
    .size sorvane_resource_data, sorvane_resource_data_end - sorvane_resource_data

    .balign 4
    .globl sorvane_resource_size
    .type sorvane_resource_size, %object
sorvane_resource_size:
    .long sorvane_resource_data_end - sorvane_resource_data
    .size sorvane_resource_size, 4

    .section .note.GNU-stack, "", %progbits
