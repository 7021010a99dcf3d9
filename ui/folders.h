#pragma once
// The folder rule lives beside the store, where kwillo-cli uses it too.
#include "programfolders.h"
