// Everything of the windows half of the platform layer in one include.
#pragma once

#include "Classes.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "Printers.h"
#include "StdCtrls.h"
#include "SysUtils.h"
