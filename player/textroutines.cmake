# The text routines of the support unit: pure, with nothing but Qt Core; the store's counter and
# search use them, so the fuzz build, which has no player, takes this file alone.
add_library(textroutines STATIC
  ${CMAKE_CURRENT_LIST_DIR}/textroutines.cpp ${CMAKE_CURRENT_LIST_DIR}/textroutines.h
)
target_include_directories(textroutines PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(textroutines PUBLIC Qt6::Core)
