#include <QApplication>
#include <gtest/gtest.h>

// The main() of tests that run in a loopback-only network namespace. A run in
// which every test skipped (no namespace, or a peer program that cannot run
// here) ends with 77, which CTest reports as skipped rather than passed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    constexpr int Skipped = 77;
    if (result == 0 && unit.test_to_run_count() > 0 &&
        unit.skipped_test_count() == unit.test_to_run_count())
        return Skipped;
    return result;
}
