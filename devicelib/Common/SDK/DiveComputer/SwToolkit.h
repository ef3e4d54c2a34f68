// The whole typed events toolkit in one include: locks, events and publishers, singletons, functors.
#pragma once

#include "Common/SDK/DiveComputer/Events.h"
#include "Common/SDK/DiveComputer/Functor.h"
#include "Common/SDK/DiveComputer/Lock.h"
#include "Common/SDK/DiveComputer/Singleton.h"
