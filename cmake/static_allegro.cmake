# sorvane_use_static_allegro(target prefix): points an interface target at the
# static liballeg.a installed under prefix, with the system libraries its
# pkg-config file lists for static linking. The file is read at every
# configure, so a new prefix takes effect at once.
function(sorvane_use_static_allegro target prefix)
  set(library ${prefix}/lib/liballeg.a)
  set(pc_file ${prefix}/lib/pkgconfig/allegro.pc)
  if(NOT EXISTS ${library} OR NOT EXISTS ${pc_file})
    message(FATAL_ERROR "No static Allegro under ${prefix} (build one with tools/deps/allegro-linux.sh)")
  endif()
  file(STRINGS ${pc_file} private_line REGEX "^Libs.private:")
  string(REGEX MATCHALL "-l[^ \t]+" flags "${private_line}")
  set(system_libraries)
  foreach(flag IN LISTS flags)
    string(SUBSTRING ${flag} 2 -1 name)
    list(APPEND system_libraries ${name})
  endforeach()
  list(REMOVE_DUPLICATES system_libraries)
  find_package(Threads REQUIRED)
  target_include_directories(${target} SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(${target} INTERFACE ${library} ${system_libraries} Threads::Threads ${CMAKE_DL_LIBS})
  message(STATUS "Allegro: ${library}")
endfunction()
