// The program-wide application values (see the header).
#include "Application.h"

TApplicationInfo Application;
