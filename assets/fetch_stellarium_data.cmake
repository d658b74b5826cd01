# Fetches the two public-domain files the data build uses from Debian's
# stellarium-data package, once per machine:
#   usr/share/stellarium/data/nomenclature.dat   IAU lunar nomenclature (gzip text)
#   usr/share/stellarium/textures/moon_4k.jpg    Moon albedo map, 4096 x 2048
# The package is downloaded with apt-get (never installed), only those two
# members are unpacked into CACHE_DIR, and the package file is removed.
#
#   cmake -DCACHE_DIR=<dir> [-DSTAMP=<file>] -P fetch_stellarium_data.cmake
#
# STAMP receives the two files' sizes and times; it is rewritten only when
# they change, so whatever depends on it reruns only then.
cmake_minimum_required(VERSION 3.25)
if(NOT CACHE_DIR)
  message(FATAL_ERROR "CACHE_DIR is not set")
endif()

set(_members
  ./usr/share/stellarium/data/nomenclature.dat
  ./usr/share/stellarium/textures/moon_4k.jpg)
set(_nom ${CACHE_DIR}/usr/share/stellarium/data/nomenclature.dat)
set(_map ${CACHE_DIR}/usr/share/stellarium/textures/moon_4k.jpg)
function(write_stamp)
  if(NOT STAMP)
    return()
  endif()
  set(_line "")
  foreach(_f ${_nom} ${_map})
    file(SIZE ${_f} _size)
    file(TIMESTAMP ${_f} _time "%Y-%m-%dT%H:%M:%S" UTC)
    string(APPEND _line "${_f} ${_size} ${_time}\n")
  endforeach()
  set(_old "")
  if(EXISTS ${STAMP})
    file(READ ${STAMP} _old)
  endif()
  if(NOT _old STREQUAL _line)
    file(WRITE ${STAMP} "${_line}")
  endif()
endfunction()

if(EXISTS ${_nom} AND EXISTS ${_map})
  write_stamp()
  return()
endif()

function(fail what)
  string(STRIP "${what}" what)
  message(FATAL_ERROR
    "Could not fetch the Moon data (${what}).\n"
    "The build needs Debian's stellarium-data package: it runs\n"
    "  cd ${CACHE_DIR}/download && apt-get download stellarium-data\n"
    "and unpacks nomenclature.dat and moon_4k.jpg from it. Check the network and\n"
    "the apt sources (apt-get update), or place the two files under\n"
    "  ${CACHE_DIR}/usr/share/stellarium/\n"
    "yourself, then build again.")
endfunction()

file(MAKE_DIRECTORY ${CACHE_DIR}/download)
file(GLOB _old ${CACHE_DIR}/download/*.deb)
if(_old)
  file(REMOVE ${_old})
endif()
find_program(APT_GET apt-get)
find_program(DPKG_DEB dpkg-deb)
find_program(TAR tar)
if(NOT APT_GET OR NOT DPKG_DEB OR NOT TAR)
  fail("apt-get, dpkg-deb or tar is missing")
endif()
message(STATUS "Downloading stellarium-data (once; kept in ${CACHE_DIR})")
execute_process(COMMAND ${APT_GET} download stellarium-data
  WORKING_DIRECTORY ${CACHE_DIR}/download
  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
file(GLOB _deb ${CACHE_DIR}/download/stellarium-data_*.deb)
if(NOT _rc EQUAL 0 OR NOT _deb)
  fail("apt-get download failed: ${_err}")
endif()
list(GET _deb 0 _deb)
execute_process(
  COMMAND ${DPKG_DEB} --fsys-tarfile ${_deb}
  COMMAND ${TAR} -x -C ${CACHE_DIR} ${_members}
  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
file(REMOVE ${_deb})
if(NOT _rc EQUAL 0 OR NOT EXISTS ${_nom} OR NOT EXISTS ${_map})
  fail("unpacking the package failed: ${_err}")
endif()
write_stamp()
