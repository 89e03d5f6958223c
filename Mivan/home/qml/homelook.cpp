#include "homelook.h"
