// Commands whose work is not built yet: each does nothing.
#include "main.h"

// Exports of Dlat, MSD, stop times, velocities and binding times
