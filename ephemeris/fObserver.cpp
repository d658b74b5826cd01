/*
 * Defines the storage for the shared observer, starting from its member defaults.
 */
#include "fObserver.h"

ObserverStateRec Observer;
