# cmake -DSOURCE=<file> -DTARGET=<file> -P copyifabsent.cmake
# Copies SOURCE to TARGET only when TARGET does not exist yet.
if(NOT EXISTS "${TARGET}")
  get_filename_component(target_dir "${TARGET}" DIRECTORY)
  file(COPY "${SOURCE}" DESTINATION "${target_dir}")
endif()
