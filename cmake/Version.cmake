# The one version of the project lives in VERSION at the top ("1.0.1"). Everything
# else takes it from here: FW_VERSION and FW_VERSION_MAJOR/MINOR/MICRO for CMake
# (and for files configured from it), FLICKWISE_VERSION_MAJOR/MINOR/MICRO for the
# code, and a Windows version resource per shipped binary.
file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION FW_VERSION LIMIT_COUNT 1)
if(NOT FW_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must read MAJOR.MINOR.MICRO, not '${FW_VERSION}'")
endif()
set(FW_VERSION_MAJOR ${CMAKE_MATCH_1})
set(FW_VERSION_MINOR ${CMAKE_MATCH_2})
set(FW_VERSION_MICRO ${CMAKE_MATCH_3})
# A new version must reconfigure, or the binaries would keep the old one.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
# Numbers only: windres runs its preprocessor through a shell, where quoted
# strings on the command line do not survive.
add_compile_definitions(FLICKWISE_VERSION_MAJOR=${FW_VERSION_MAJOR}
  FLICKWISE_VERSION_MINOR=${FW_VERSION_MINOR} FLICKWISE_VERSION_MICRO=${FW_VERSION_MICRO})

# fw_add_version_resource(TARGET "FILE DESCRIPTION"): the version resource that
# Windows shows in the file's properties, named after the target's output file.
function(fw_add_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(FW_FILE_NAME ${target}.exe)
    set(FW_FILE_TYPE VFT_APP)
  else()
    set(FW_FILE_NAME ${target}.dll)
    set(FW_FILE_TYPE VFT_DLL)
  endif()
  set(FW_FILE_DESCRIPTION ${description})
  set(FW_INTERNAL_NAME ${target})
  set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
