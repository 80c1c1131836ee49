#pragma once

class CliContext;

// `backup --dir DIR --keep N [--verify-restore]`: the dated, verified, rotated backup the timer runs.
int cliRotatingBackup(CliContext &ctx);
