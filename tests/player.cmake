# tests of the player wrapper and of playback on the real window
kwillo_test(tst_player SOURCES tst_player.cpp thread_starts.h LIBS player)
target_compile_definitions(tst_player PRIVATE KWILLO_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
kwillo_test(tst_playback SOURCES tst_playback.cpp e2e_fixture.h thread_starts.h LIBS ui sinkrecorder PULSE)
target_compile_definitions(tst_playback PRIVATE KWILLO_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
