# kwillo-cli: its commands through the built binary, and its parts that need no process
kwillo_test(tst_cli SOURCES tst_cli.cpp cli_fixture.h tst_tmpfs.h LIBS store)
target_compile_definitions(tst_cli PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>" KWILLO_VERSION="${PROJECT_VERSION}"
  KWILLO_COMPLETION="${PROJECT_SOURCE_DIR}/packaging/kwillo-cli.bash-completion")
add_dependencies(tst_cli kwillo-cli)
kwillo_test(tst_cli_parts SOURCES tst_cli_parts.cpp similar_names.h LIBS cli)
# kwillo-cli's history: the versions a save keeps, and what it brings back
kwillo_test(tst_cli_history SOURCES tst_cli_history.cpp cli_fixture.h tst_fatfs.h LIBS store)
target_compile_definitions(tst_cli_history PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>")
add_dependencies(tst_cli_history kwillo-cli)
# Conflict copies, names in other letter case, a named file that is not there, a terminal.
kwillo_test(tst_cli_sync SOURCES tst_cli_sync.cpp cli_fixture.h LIBS store)
target_compile_definitions(tst_cli_sync PRIVATE KWILLO_CLI="$<TARGET_FILE:kwillo-cli>")
add_dependencies(tst_cli_sync kwillo-cli)
