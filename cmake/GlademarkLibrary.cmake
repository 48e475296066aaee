# glademark_add_library(NAME DEPS dep...)
# One static library from every source file in the calling folder (a room).
#
# The room's headers are reached as "<room>/Header.h" through an include
# folder that holds the room alone, handed on only to the targets that link
# the room: a file that includes a header of a room its target does not link
# fails to build, so the rooms' order of use is kept by the compiler.
function(glademark_add_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  get_filename_component(room ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(fence ${CMAKE_BINARY_DIR}/fences/${room})
  file(MAKE_DIRECTORY ${fence})
  if(NOT EXISTS ${fence}/${room})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${fence}/${room} SYMBOLIC)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB all CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${name} STATIC ${all})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    target_include_directories(${name} PUBLIC ${fence})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    target_include_directories(${name} INTERFACE ${fence})
  endif()
endfunction()
