# The native programs are hardened as lintian expects of Debian's packages:
# fortified libc calls, stack protectors, and a relocation table that is
# bound at start and then read-only. Included before the layers, so every
# object linked into the program has it.

# Fortification needs the optimiser: without it glibc warns, and -Werror
# fails. A level the toolchain sets by itself (Ubuntu's does) is replaced,
# not redefined.
set(KORVIX_OPTIMISED "$<NOT:$<CONFIG:Debug>>")
add_compile_options(
  -fstack-protector-strong
  "$<${KORVIX_OPTIMISED}:-U_FORTIFY_SOURCE>"
  "$<${KORVIX_OPTIMISED}:-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro,-z,now)
