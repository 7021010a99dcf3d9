# end-to-end tests of the real main window
kwillo_test(tst_e2e_commands SOURCES tst_e2e_commands.cpp e2e_fixture.h LIBS ui)
kwillo_test(tst_e2e_edit SOURCES tst_e2e_edit.cpp e2e_fixture.h LIBS ui)
kwillo_test(tst_e2e_browse SOURCES tst_e2e_browse.cpp e2e_fixture.h LIBS ui)
# The built program started from a folder of its own and driven with xdotool.
add_test(NAME tst_e2e_user
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/tst_e2e_user.sh $<TARGET_FILE:kwillo>)
set_tests_properties(tst_e2e_user PROPERTIES TIMEOUT 120 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")
kwillo_test(tst_e2e_keep SOURCES tst_e2e_keep.cpp e2e_fixture.h LIBS ui)
kwillo_test(tst_e2e_settings SOURCES tst_e2e_settings.cpp e2e_fixture.h settings_fixture.h LIBS ui)
# The Debian package built from this tree, unpacked and run with a fresh home.
add_test(NAME tst_package
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/tst_package.sh ${CMAKE_BINARY_DIR})
# lintian takes 10 s of it on an idle machine, a minute on a busy one with a sanitizer build.
# Only a hardened tree (the package's) must be free of lintian's hardening notes too.
if(KWILLO_HARDEN AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT (KWILLO_SANITIZE OR KWILLO_TSAN))
  set(package_hardened 1)
else()
  set(package_hardened 0)
endif()
set_tests_properties(tst_package PROPERTIES TIMEOUT 300 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0;KWILLO_PACKAGE_HARDENED=${package_hardened}")
# Qt's dialogs in Polish, in a locale that is not.
kwillo_test(tst_polishdialogs SOURCES tst_polishdialogs.cpp e2e_fixture.h LIBS ui ENV LC_ALL=C LANGUAGE=en)
# The program's answers on the command line, and its start without a display.
add_test(NAME tst_commandline
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with-xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/tst_commandline.sh $<TARGET_FILE:kwillo> ${PROJECT_VERSION})
set_tests_properties(tst_commandline PROPERTIES TIMEOUT 300 ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")
# The window following its data file while other processes change it.
kwillo_test(tst_e2e_watch SOURCES tst_e2e_watch.cpp e2e_fixture.h LIBS ui)
target_compile_definitions(tst_e2e_watch PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>")
add_dependencies(tst_e2e_watch kwillo-cli)
# Several programs writing one data file at once: kwillo-cli, a second window's process, a writer
# that pauses, a save killed half way.
kwillo_test(tst_writers SOURCES tst_writers.cpp e2e_fixture.h LIBS ui)
target_compile_definitions(tst_writers PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>")
add_dependencies(tst_writers kwillo-cli)
set_tests_properties(tst_writers PROPERTIES TIMEOUT 900)
# The history from the window: its dialog, and an entry deleted there brought back by kwillo-cli.
kwillo_test(tst_e2e_history SOURCES tst_e2e_history.cpp e2e_fixture.h cli_fixture.h LIBS ui)
target_compile_definitions(tst_e2e_history PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>")
add_dependencies(tst_e2e_history kwillo-cli)
kwillo_test(tst_e2e_find SOURCES tst_e2e_find.cpp e2e_fixture.h LIBS ui)
# A double-click in the real F5 dialog with the real pointer, then the shortcuts.
kwillo_test(tst_e2e_pointer SOURCES tst_e2e_pointer.cpp e2e_fixture.h xdotool.h LIBS ui XVFB)
# Text and files from elsewhere: pasted foreign text, names in other letter case, conflict copies.
kwillo_test(tst_e2e_foreign SOURCES tst_e2e_foreign.cpp e2e_fixture.h LIBS ui)
# Two real Syncthing instances on loopback, the window on one side and kwillo-cli on the other.
find_package(Qt6 6.4 REQUIRED COMPONENTS Network)
kwillo_test(tst_sync SOURCES tst_sync.cpp e2e_fixture.h LIBS ui Qt6::Network)
target_compile_definitions(tst_sync PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>")
add_dependencies(tst_sync kwillo-cli)
set_tests_properties(tst_sync PROPERTIES LABELS sync TIMEOUT 900)
