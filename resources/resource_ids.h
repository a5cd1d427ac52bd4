// Resource numbers shared by the resource script and the Windows shell.
#pragma once

#define IDR_MAINFRAME 128
#define IDC_HIDDEN_CURSOR 129
#define IDC_HOOK_CURSOR 130
// The saver's name in the system's list of screen savers (without it the list shows
// the file name).
#define IDS_SAVER_NAME 1
#define IDS_ABOUTBOX 101
#define IDS_APP_TITLE 57344
