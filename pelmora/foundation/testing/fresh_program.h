#pragma once
// Test fixture: each test starts and ends on a fresh program state (prog()
// reset, with every registered hook cleared) and an empty error record.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "platform/testsupport/testenv.h"

namespace testsupport {

class FreshProgram : public TestEnv {
protected:
    void SetUp() override
    {
        TestEnv::SetUp();
        prog().reset();
        ErrorsCode::clearReports();
    }
    void TearDown() override
    {
        prog().reset();
        ErrorsCode::clearReports();
        TestEnv::TearDown();
    }
};

} // namespace testsupport
