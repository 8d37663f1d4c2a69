# cmake -DBUILD_DIR=.. -DPREFIX=.. -DAPPDIR=.. -DBINDIR=.. -DDATADIR=.. -DSOURCE_DIR=.. -P checkinstall.cmake
# Installs into PREFIX and checks every file: the programs in the
# application folder with their links in bin/, the read-only data and the
# defaults beside them, no "portable" marker (an installed copy writes into
# the user's folders), the desktop file and both sizes of the icon.
file(REMOVE_RECURSE "${PREFIX}")

function(install_build)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

function(expect_same installed source)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "missing: ${PREFIX}/${installed}")
  endif()
  file(SHA256 "${PREFIX}/${installed}" got)
  file(SHA256 "${source}" want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${PREFIX}/${installed} differs from ${source}")
  endif()
endfunction()

install_build()

foreach(program morfind morfind-grep)
  if(NOT EXISTS "${PREFIX}/${APPDIR}/${program}" OR IS_SYMLINK "${PREFIX}/${APPDIR}/${program}")
    message(FATAL_ERROR "missing program: ${PREFIX}/${APPDIR}/${program}")
  endif()
  if(NOT IS_SYMLINK "${PREFIX}/${BINDIR}/${program}")
    message(FATAL_ERROR "missing link: ${PREFIX}/${BINDIR}/${program}")
  endif()
  get_filename_component(resolved "${PREFIX}/${BINDIR}/${program}" REALPATH)
  get_filename_component(expected "${PREFIX}/${APPDIR}/${program}" REALPATH)
  if(NOT resolved STREQUAL expected)
    message(FATAL_ERROR "${BINDIR}/${program} leads to ${resolved}, not ${expected}")
  endif()
endforeach()

# The link starts the real program, which then finds its folder.
execute_process(COMMAND "${PREFIX}/${BINDIR}/morfind-grep" --help RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BINDIR}/morfind-grep --help exited with ${rc}")
endif()

file(GLOB_RECURSE data_files RELATIVE "${SOURCE_DIR}/data" "${SOURCE_DIR}/data/list/*" "${SOURCE_DIR}/data/doc/*")
list(LENGTH data_files count)
if(count LESS 3)
  message(FATAL_ERROR "found only ${count} data files under ${SOURCE_DIR}/data")
endif()
foreach(f ${data_files} morfind.ini "input_追加する検索パス.help")
  expect_same("${APPDIR}/${f}" "${SOURCE_DIR}/data/${f}")
endforeach()
if(EXISTS "${PREFIX}/${APPDIR}/portable")
  message(FATAL_ERROR "an installed copy has the portable marker: ${PREFIX}/${APPDIR}/portable")
endif()
expect_same("${DATADIR}/applications/morfind.desktop" "${SOURCE_DIR}/data/morfind.desktop")
expect_same("${DATADIR}/icons/hicolor/32x32/apps/morfind.png" "${SOURCE_DIR}/app/icons/morfind.png")
expect_same("${DATADIR}/icons/hicolor/64x64/apps/morfind.png" "${SOURCE_DIR}/app/icons/morfind@2x.png")

# The launcher's entry as the desktops read it.
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${PREFIX}/${DATADIR}/applications/morfind.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate morfind.desktop:\n${out}${err}")
  endif()
else()
  message(STATUS "desktop-file-validate not found (desktop-file-utils): the desktop file is not validated")
endif()
message(STATUS "install into ${PREFIX}: all files in place")
