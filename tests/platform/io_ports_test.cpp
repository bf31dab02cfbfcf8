/*
 * Checks the machine at port level: the display status at 3DAh, the indexed sequencer and graphics
 * registers, and the interrupt flag. The register tests write through the ports and then look at
 * the state behind them with Sequencer() and Graphics(), so both sides must agree.
 */
#include "platform/io_ports.h"

#include <gtest/gtest.h>

#include "platform/vga_graphics.h"
#include "platform/vga_sequencer.h"
#include "support/test_host.h"

namespace {

using namespace platform;

class Io_Ports : public ::testing::Test {
protected:
    void SetUp() override { test_support::Boot(); }
};

// The wait for a retrace of one cell write, as the screen code does it; returns the reads it took.
int Retrace_Wait() {
    int reads = 1;
    if ((Port_In(0x3DA) & 0x08) != 0) return reads;
    // Lets a retrace in progress pass first, so that the next loop ends at the start of a new one.
    // The cap of 1000 reads turns a stuck status into a failed test instead of a hang.
    do
        ++reads;
    while ((Port_In(0x3DA) & 0x01) != 0 && reads < 1000);
    do
        ++reads;
    while ((Port_In(0x3DA) & 0x01) == 0 && reads < 1000);
    return reads;
}

TEST_F(Io_Ports, Display_Status_Lets_Every_Retrace_Wait_End) {
    for (int cell = 0; cell < 50; ++cell)
        EXPECT_LT(Retrace_Wait(), 10) << "cell " << cell;
}

TEST_F(Io_Ports, Word_Write_Puts_The_Index_Low_And_The_Data_High) {
    Port_Out_Word(0x3C4, 0x0402);
    EXPECT_EQ(Sequencer().index, 2);
    EXPECT_EQ(Sequencer().reg[2], 0x04);
    // The low byte 05h selects the register and the high byte 00h replaces its power-on value of
    // 10h, so the write shows.
    Port_Out_Word(0x3CE, 0x0005);
    EXPECT_EQ(Graphics().index, 5);
    EXPECT_EQ(Graphics().reg[5], 0x00);
}

TEST_F(Io_Ports, Index_Past_The_Registers_Is_Ignored) {
    // A copy, so the comparison below is with the registers as they were before the write.
    const Sequencer_State before = Sequencer();
    Port_Out_Word(0x3C4, 0xAA20);
    EXPECT_EQ(Sequencer().reg, before.reg);
    EXPECT_EQ(Port_In(0x3C5), 0xFF);
}

TEST_F(Io_Ports, Power_On_Registers_Are_Text_Mode) {
    EXPECT_EQ(Sequencer().reg[2], 0x03);
    EXPECT_EQ(Sequencer().reg[4], 0x03);
    EXPECT_EQ(Graphics().reg[4], 0x00);
    EXPECT_EQ(Graphics().reg[5], 0x10);
    EXPECT_EQ(Graphics().reg[6], 0x0E);
}

TEST_F(Io_Ports, Interrupt_Flag_Follows_Cli_And_Sti) {
    EXPECT_TRUE(Interrupts_Enabled());
    Disable_Interrupts();
    EXPECT_FALSE(Interrupts_Enabled());
    Enable_Interrupts();
    EXPECT_TRUE(Interrupts_Enabled());
}

}  // namespace
