# Seconds the longest Windows tests took when last measured side by side,
# so that ctest starts them first (it knows no times on a fresh tree, and a
# long test started last makes the whole run wait for it). Only the order
# depends on these.
set(SUITE_TEST_COSTS
    timemgr_frame_tests 150
    cvnmail_tests 66
    contact_service_program_tests 63
    timemgr_service_program_tests 49
    timemgr_program_tests 28
    mail_automation_tests 26
    contact_csvdriver_program_tests 22
    mail_frame_tests 20
    contact_records_tests 20
    store_tests 18
    cvnworld_tests 17
    contact_dbconfig_tests 16
    contact_card_tests 16
    contact_edit_tests 15)
