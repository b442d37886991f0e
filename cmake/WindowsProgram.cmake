# Windows programs carry their icon and version information as a resource.
function(brenvik_windows_resources target description icon)
  if(NOT WIN32)
    return()
  endif()
  set(BRENVIK_RC_NAME ${target})
  set(BRENVIK_RC_FILE ${target}.exe)
  set(BRENVIK_RC_DESCRIPTION "${description}")
  set(BRENVIK_RC_ICON ${icon})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
