/* Added to the default linker script of programs built with split DWARF: the name tables GCC
   writes for a gdb index (.debug_gnu_pubnames, .debug_gnu_pubtypes) are left out of the program.
   No gdb index is built from them here, and gdb, perf and valgrind find every name in the .dwo
   files without them; kept, they were a third of each test program's size. */
SECTIONS
{
  /DISCARD/ : { *(.debug_gnu_pubnames) *(.debug_gnu_pubtypes) }
}
INSERT AFTER .debug_line;
