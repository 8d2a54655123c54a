# Every external library the system uses, found once and gathered into qz_external.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LFS REQUIRED IMPORTED_TARGET lua5.1-filesystem)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbis vorbisfile vorbisenc)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec theoraenc)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LZO REQUIRED IMPORTED_TARGET lzo2)
pkg_check_modules(SPIRVCROSS REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
# glslang's package config expects Threads to be found first.
find_package(glslang REQUIRED CONFIG)

add_library(qz_external INTERFACE)
target_link_libraries(qz_external INTERFACE
  PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::LUA PkgConfig::LFS PkgConfig::OPENAL
  PkgConfig::OGG PkgConfig::VORBIS PkgConfig::THEORA PkgConfig::PNG PkgConfig::JPEG
  PkgConfig::ZLIB PkgConfig::LZO PkgConfig::SPIRVCROSS
  glslang::glslang glslang::SPIRV glslang::glslang-default-resource-limits
  Boost::boost Threads::Threads ${CMAKE_DL_LIBS})
# lzo2's pkg-config names the folder above lzo/; sources include <lzo/lzo1x.h>.
