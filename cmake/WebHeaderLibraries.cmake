# The libraries of the web build. Header libraries come from Debian's packages on the
# build machine: their folders (tinygltf: its one header) under /usr/include are linked into one include folder of
# the build (adding /usr/include itself would mix the machine's C library into the web
# toolchain's). FreeType, HarfBuzz, zlib, libspng, simdjson, libogg and libvorbis are
# compiled for the web from Debian's sources by tools/build-web-deps.sh into WF_WEB_DEPS.
set(WF_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where tools/build-web-deps.sh installed the libraries built for the web")

set(_headers "${PROJECT_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${_headers}")
foreach(_lib nlohmann glm fmt stb fast_float tiny_gltf.h)
  if(NOT EXISTS "/usr/include/${_lib}")
    message(FATAL_ERROR "/usr/include/${_lib} is missing: run tools/setup-web.sh")
  endif()
  if(NOT EXISTS "${_headers}/${_lib}")
    file(CREATE_LINK "/usr/include/${_lib}" "${_headers}/${_lib}" SYMBOLIC)
  endif()
endforeach()

add_library(wf_system_headers INTERFACE)
target_include_directories(wf_system_headers SYSTEM INTERFACE "${_headers}")

add_library(nlohmann_json::nlohmann_json ALIAS wf_system_headers)
add_library(glm::glm ALIAS wf_system_headers)
add_library(wf_header_libs ALIAS wf_system_headers)
add_library(wf_fmt_header_only INTERFACE)
target_link_libraries(wf_fmt_header_only INTERFACE wf_system_headers)
target_compile_definitions(wf_fmt_header_only INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS wf_fmt_header_only)
# No threads on the web: the engine reads scene loads on the main thread there.
add_library(wf_no_threads INTERFACE)
add_library(Threads::Threads ALIAS wf_no_threads)

foreach(_dep freetype harfbuzz z spng simdjson ogg vorbis vorbisfile)
  if(NOT EXISTS "${WF_WEB_DEPS}/lib/lib${_dep}.a")
    message(FATAL_ERROR "${WF_WEB_DEPS}/lib/lib${_dep}.a is missing: run tools/setup-web.sh")
  endif()
endforeach()
add_library(wf_web_freetype INTERFACE)
target_include_directories(wf_web_freetype SYSTEM INTERFACE "${WF_WEB_DEPS}/include/freetype2")
target_link_libraries(wf_web_freetype INTERFACE "${WF_WEB_DEPS}/lib/libfreetype.a")
add_library(wf_web_harfbuzz INTERFACE)
target_include_directories(wf_web_harfbuzz SYSTEM INTERFACE "${WF_WEB_DEPS}/include/harfbuzz")
target_link_libraries(wf_web_harfbuzz INTERFACE "${WF_WEB_DEPS}/lib/libharfbuzz.a" wf_web_freetype)
add_library(wf_web_spng INTERFACE)
target_include_directories(wf_web_spng SYSTEM INTERFACE "${WF_WEB_DEPS}/include")
target_link_libraries(wf_web_spng INTERFACE "${WF_WEB_DEPS}/lib/libspng.a" "${WF_WEB_DEPS}/lib/libz.a")
# simdjson's single-file build; on WebAssembly it runs its portable kernel, which it
# would otherwise remark on in every file that includes it.
add_library(wf_web_simdjson INTERFACE)
target_include_directories(wf_web_simdjson SYSTEM INTERFACE "${WF_WEB_DEPS}/include")
target_compile_definitions(wf_web_simdjson INTERFACE SIMDJSON_NO_PORTABILITY_WARNING)
target_link_libraries(wf_web_simdjson INTERFACE "${WF_WEB_DEPS}/lib/libsimdjson.a")
add_library(simdjson::simdjson ALIAS wf_web_simdjson)
# Ogg Vorbis decoding, as on the desktop: libvorbisfile over libvorbis and libogg.
add_library(wf_vorbis INTERFACE)
target_include_directories(wf_vorbis SYSTEM INTERFACE "${WF_WEB_DEPS}/include")
target_link_libraries(wf_vorbis INTERFACE "${WF_WEB_DEPS}/lib/libvorbisfile.a"
  "${WF_WEB_DEPS}/lib/libvorbis.a" "${WF_WEB_DEPS}/lib/libogg.a")
