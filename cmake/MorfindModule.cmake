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

# Each folder of the source tree gets an include root of its own under
# build/include: <root>/<folder> is a link to the folder, so "engine/x.h"
# resolves only for a target that has engine's root, that is one that links
# engine_lib. A wrong include then fails to build (tools/checklayers names
# the rule it breaks). Returns the root in <out>.
function(morfind_include_root folder out)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  # Made again at every configure (a link is replaced), so a build folder
  # of a tree that moved points into the tree it builds.
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# morfind_add_module(<name> SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
# A static library for one folder of the source tree. Its include root is
# public; LIBS are the layers its headers include (passed on to whoever
# links it), PRIVATE_LIBS those only its sources include.
function(morfind_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  morfind_include_root(${folder} root)
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder that holds only headers so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS} ${ARG_PRIVATE_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  # The folder itself, for the generated form headers, which include the
  # folder's promoted widgets by bare name.
  target_include_directories(${name} PUBLIC ${root} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  morfind_apply_flags(${name})
endfunction()

# morfind_add_executable(<name> SOURCES ... [LIBS ...])
# Its own folder's headers are included by bare name; other folders only
# through the libraries it links.
function(morfind_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  morfind_apply_flags(${name})
endfunction()

# morfind_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One QtTest executable, registered with CTest under the same name. A test
# includes the module under test and what it needs through the libraries it
# links, and the shared helpers as "tests/x.h". Tests run on the offscreen
# platform and never see the build tree's bin/ folder as their application
# folder (each test makes a temporary one).
function(morfind_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  morfind_include_root(tests tests_root)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${tests_root})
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
