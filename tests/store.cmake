# tests of the store part
