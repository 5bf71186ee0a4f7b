#!/usr/bin/perl -w
# подсчёт слов в файле
use strict;
use warnings;

my %count;
my $file = shift @ARGV or die "Нет файла\n";
open(my $fh, '<', $file) or die "Не открыть $file: $!";
while (my $line = <$fh>) {
    chomp $line;
    foreach my $word (split /\s+/, $line) {
        next unless length $word;
        $count{lc $word}++;
    }
}
close $fh;
for my $w (sort { $count{$b} <=> $count{$a} } keys %count) {
    printf "%-20s %d\n", $w, $count{$w};
}
sub total { my @v = @_; return scalar @v; }
__END__
Здесь конец программы.
