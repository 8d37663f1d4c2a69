# One place for the warning set and the sanitizer flags, so every target
# of the project is built the same way.
function(morfind_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MORFIND_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(MORFIND_SANITIZE STREQUAL "address")
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(MORFIND_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  elseif(NOT MORFIND_SANITIZE STREQUAL "")
    message(FATAL_ERROR "MORFIND_SANITIZE must be empty, 'address' or 'thread'")
  endif()
endfunction()

# morfind_add_module(<name> SOURCES ... [LIBS ...])
# A static library for one folder of the source tree; the folder itself is
# the public include directory, the source root too, so "engine/x.h" works.
function(morfind_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder that holds only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  morfind_apply_flags(${name})
endfunction()

# morfind_add_executable(<name> SOURCES ... [LIBS ...])
function(morfind_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  morfind_apply_flags(${name})
endfunction()

# morfind_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One QtTest executable, registered with CTest under the same name. Tests
# run on the offscreen platform and never see the build tree's bin/ folder
# as their application folder (each test makes a temporary one).
function(morfind_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test)
  morfind_apply_flags(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MORFIND_SOURCE_DIR=${CMAKE_SOURCE_DIR};MORFIND_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    LABELS "${ARG_LABELS}"
    TIMEOUT 600)
endfunction()

# morfind_install_program(<target>)
# Installs an executable into the application folder and links it into bin/,
# so a started program still finds its folder (the link is resolved).
function(morfind_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${MORFIND_INSTALL_APPDIR})
  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${MORFIND_INSTALL_APPDIR}/${target})
  install(CODE "
    set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin_dir}\")
    message(STATUS \"Linking: \${bin_dir}/${target} -> ${link_target}\")
    file(CREATE_LINK \"${link_target}\" \"\${bin_dir}/${target}\" SYMBOLIC)
  ")
endfunction()
