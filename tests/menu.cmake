# tests of the popup menu and shortcut dispatch
