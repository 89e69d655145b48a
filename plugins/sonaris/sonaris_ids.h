/*
 * Fixes the numbers by which code and tests look up the plug-in's windows, controls, texts and
 * icons; no two entries share a value.
 */
#pragma once
// Ids of the ring-tone plug-in's windows, controls, texts and pictures.

namespace sonaris {

// Unscoped, so an id passes as a plain int to lookups and comparisons without a cast.
enum Id {
    // Templates.
    IDD_SONARIS = 4500,
    IDD_MELODIES = 4502,
    // Also serves as the child window's control id, and both the track sheet and the clip sheet
    // hold such a panel, so search below the right parent.
    IDD_CLIPPLAY = 4503,
    IDD_CLIPSELECT = 4534,
    IDD_TONES = 4558,
    IDD_PLAYONMOBILE = 4562,

    // Ring-tone dialog.
    IDC_TAB = 4531,
    IDC_READ = 4541,
    IDI_READ = 4509,

    // Tones page.
    IDC_SETTINGS_FOR = 4545,
    IDC_CALLS = 4559,
    IDC_TONES_LABEL = 4546,
    IDC_TONES = 4560,
    IDC_VOLUME_LABEL = 4547,
    IDC_VOLUME = 4501,
    IDC_RING_GROUP = 4548,
    IDC_RING_ON = 4561,
    IDC_RING_OFF = 4510,
    IDC_RING_BEEP = 4511,
    IDC_VIBRATION = 4512,
    IDI_TONE = 4513,
    IDI_TONE_ACTIVE = 4514,

    // Play panels.
    IDC_PLAY = 4557,
    // Repeats in each clip play panel, as Play does.
    IDC_STOP = 4577,
    IDI_PLAY = 4505,
    IDI_STOP = 4506,
    IDI_PHONE = 4563,

    // Melodies page.
    IDC_OPEN = 4564,
    IDC_CURRENT_FILE_LABEL = 4569,
    IDC_CURRENT_FILE = 4580,
    IDC_TRANSMIT = 4566,
    // Rows run against the phone's slots: with two, row 0 is slot 1 and row 1 is slot 0.
    IDC_SLOT = 4524,
    IDC_TONE_ACTIVE = 4523,
    IDC_SLOT_GROUP = 4527,
    IDI_OPEN = 4520,
    IDI_TRANSMIT = 4565,

    // Texts.
    IDS_TITLE = 500,
    IDS_TAB_TONES = 501,
    IDS_TAB_MELODIES = 502,
    IDS_MELODY = 505,
    IDS_USERDEF = 506,
    IDS_ALL_CALLS = 507,
    IDS_READ = 508,
    IDS_NO_OPTIMUM_SUPPORT = 509,
    IDS_TRANSMIT = 511,
    IDS_OPEN = 514,
    IDS_TRANSMIT_DONE = 525,
    IDS_TRANSMIT_FAILED = 526,
    IDS_SETTINGS_FOR = 527,
    IDS_TONES_LABEL = 528,
    IDS_VOLUME = 529,
    IDS_RING_GROUP = 530,
    IDS_RING_ON = 531,
    IDS_RING_OFF = 4010,
    IDS_RING_BEEP = 4011,
    IDS_VIBRATION = 4012,
    IDS_CURRENT_FILE = 4013,
    IDS_TONE_ACTIVE = 4014,
    IDS_FORMAT_NOT_SUPPORTED = 4021,
    IDS_NOT_SUPPORTED = 4022,
    IDS_CLOSE = 4023,
};

} // namespace sonaris
