# How the Linux executables are hardened, and how korvelix_link links the
# tool and the benchmark's floor. Included before any target is defined.
#
# Every Linux build but the instrumented ones (sanitizer, fuzz, coverage:
# their runtimes and their reports want the code as it is) compiles and
# links everything, GoogleTest included, with
#   -fPIE                        code that runs at any address
#   -fstack-protector-strong     a canary in every function with a local array
#                                or a local whose address is taken
#   -fstack-clash-protection     large frames touched page by page
#   -fcf-protection              (x86) ENDBR at every indirect branch target
#   -D_FORTIFY_SOURCE=2          glibc's checked functions, in the optimised
#                                build types only: without optimisation
#                                glibc ignores it, with a warning
#   -z relro -z now              relocations read-only once resolved, all at
#                                start-up
# The static tool is a static PIE (-static-pie: ELF type DYN, no program
# interpreter; it relocates itself, so it gets address-space randomisation)
# where the toolchain has the static-PIE start file rcrt1.o. Debian's armhf
# and s390x cross toolchains have none: there it stays plain static. The
# dynamic tool (the .deb's) is a PIE.
#
# For the tests (release/tests.cmake):
#   KORVELIX_HARDENED            ON where the flags above are used
#   KORVELIX_STATIC_PIE          ON where the static tool is a static PIE
#   KORVELIX_HARDENING_FLAGS     the compile flags every source must carry
# Windows executables are linked by MinGW-w64's ld with ASLR, high-entropy
# addresses and DEP on by default; the test windows_dlls keeps them so.

if(CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND NOT (KORVELIX_SANITIZE OR KORVELIX_FUZZ OR KORVELIX_COVERAGE))
  set(KORVELIX_HARDENED ON)
else()
  set(KORVELIX_HARDENED OFF)
endif()

set(KORVELIX_STATIC_PIE OFF)
if(KORVELIX_STATIC AND KORVELIX_HARDENED)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("int main() { return 0; }" KORVELIX_LINKS_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
  if(KORVELIX_LINKS_STATIC_PIE)
    set(KORVELIX_STATIC_PIE ON)
    message(STATUS "The tool links as a static PIE")
  else()
    message(STATUS "The tool links plain static: this toolchain cannot link a static PIE")
  endif()
endif()

if(KORVELIX_STATIC_PIE)
  target_link_options(korvelix_link INTERFACE -static-pie)
elseif(KORVELIX_STATIC)
  target_link_options(korvelix_link INTERFACE -static)
elseif(KORVELIX_HARDENED)
  target_link_options(korvelix_link INTERFACE -pie)
endif()

if(NOT KORVELIX_HARDENED)
  set(KORVELIX_HARDENING_FLAGS)
  return()
endif()

set(KORVELIX_HARDENING_FLAGS -fPIE -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  list(APPEND KORVELIX_HARDENING_FLAGS -fcf-protection)
endif()
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  list(APPEND KORVELIX_HARDENING_FLAGS -D_FORTIFY_SOURCE=2)
endif()
add_compile_options(${KORVELIX_HARDENING_FLAGS})
add_link_options(LINKER:-z,relro,-z,now)

# The compile commands, for the test that every source got the flags.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
