# What `cmake --install` puts under the prefix, and the Debian package made from it.
#
# Everything the app needs at run time is in the install component "runtime" (the
# program, its content, the man page, the bash completion and the README); the package
# holds that component alone. Included before the folders are added, so that their install
# rules can use the GNUInstallDirs folders and land in "runtime" unless they name another
# component. Tests, benchmarks and the folders' static libraries install nothing, and the
# package test (tests/package/run.sh) fails on any file in the package that is not the
# app's.

if(EMSCRIPTEN OR NOT WF_DESKTOP)
  # The web build is served as a site, and the core alone has no program to install.
  return()
endif()

include(GNUInstallDirs)
set(WF_INSTALL_COMPONENT runtime)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME ${WF_INSTALL_COMPONENT})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/wayfable
  COMPONENT ${WF_INSTALL_COMPONENT})
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT ${WF_INSTALL_COMPONENT})

# The program looks for its content in the configured prefix's data folder too (after
# the XDG data folders), so that a prefix outside them, such as one under /opt, works; run
# from the build folder it reads the source tree's. Only the one file that reads these is
# rebuilt when they change.
function(_wf_install_datadir)
  if(TARGET wf_desktop_host)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/desktop/ContentLocation.cpp
      TARGET_DIRECTORY wf_desktop_host
      APPEND PROPERTY COMPILE_DEFINITIONS
        WF_INSTALL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}" WF_BINARY_DIR="${PROJECT_BINARY_DIR}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _wf_install_datadir)

# The Debian package: `cpack -G DEB` in the build folder.
set(WF_PACKAGE_MAINTAINER "Way Fable maintainers <maintainers@wayfable.invalid>"
  CACHE STRING "The Debian package's maintainer")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wayfable)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${WF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stories told at real places, for travellers")
# Debian wants the long description in lines of under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Way Fable tells stories at real places. Its catalogue holds stories, each tied"
  "to a place and told by a character in five languages. The start scene lists the"
  "stories nearest first; the story scene places the story's objects on the ground"
  "in the camera picture, lets the character narrate with subtitles, lights the"
  "scene from the real sun and saves screenshots."
  "On the desktop the wayfable command runs the app headless from run scripts with"
  "simulated device services, walks through it (wayfable demo), checks content"
  "files (wayfable check) and shows it in a window (wayfable preview).")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${WF_INSTALL_COMPONENT};/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps. What it loads while it runs
# is named here: the DejaVu faces of every text style, and Mesa's EGL and software
# drivers, which draw the headless frames (EGL's surfaceless platform).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, libegl-mesa0, libgl1-mesa-dri")
# Links open with xdg-open, the gallery's folder is asked of xdg-user-dir; without them
# the app says it could not open a link and keeps pictures in ~/Pictures.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, xdg-user-dirs")
# `location gpsd` in run scripts reads a running gpsd.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gpsd")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build/;/node_modules/")
include(CPack)
