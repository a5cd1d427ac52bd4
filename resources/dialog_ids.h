// Numbers of the two dialog templates and their controls, shared by resources/dialogs.rc
// and the Windows shell.
#pragma once

#define IDD_ABOUTBOX 100
#define IDD_BRINEWHISTLE_DIALOG 102

#define IDC_FISH_COUNT 1002
#define IDC_PREVIEW 1004
#define IDC_HIDE_WATER 1005
#define IDC_EXIT_ON_ESC 1006
#define IDC_KEY_ECHO 1007

#define IDC_ABOUT_ICON 1100
#define IDC_ABOUT_NAME 1101
#define IDC_ABOUT_TEAM 1102

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
